#include "editor/editor_window.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "editor/pack_file.h"
#include "game/assets/image_bank.h"
#include "game/assets/palette_file.h"
#include "game/levels/level_builder.h"
#include "game/levels/playfield_frame.h"
#include "game/levels/tile_map.h"
#include "game/platform/scan_codes.h"

namespace zb::editor {

namespace {

constexpr int kCell = 16;
constexpr int kBarX = 304;  // right of the frame's wall
// Images are 17 pixels wide, their left column black: drawn a pixel to the left, the bar's
// tiles end at the screen's edge.
constexpr int kBarImageX = kBarX - 1;
constexpr int kBarSlots = 12;
constexpr int kStatusY = 192;  // below the frame's floor
constexpr int kStatusColumns = kScreenWidth / 8;
constexpr float kFrameSeconds = 0.05f;  // wakes at every clock step
constexpr double kProgressSeconds = 0.5;

constexpr const char* kHelpLines[] = {
    "mouse: left paints, drag: line, right picks",  "arrows + Space paint, Enter picks",
    "PgUp/PgDn or wheel: tile; F2 title F3 note",   "Ctrl+Z/Y undo/redo Ctrl+S save Ctrl+P pack",
    "F9 play F7 replay F5 solve F6 route F10 quit",
};

// The character the keyboard gives for Ctrl and a letter.
constexpr char ctrl(char letter) {
    return char(letter & 0x1F);
}

// The palette index nearest to a colour, 6-bit levels.
int nearest_colour(const Platform& pf, int r, int g, int b) {
    int best = 0;
    long best_distance = -1;
    for (int i = 1; i < 256; ++i) {
        const uint32_t v = pf.palette_entry(i);
        const long dr = long(v & 63) - r, dg = long((v >> 8) & 63) - g, db = long(v >> 16 & 63) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

std::string file_name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

EditorWindow::EditorWindow(Platform& pf, EditSession& session, std::string pack)
    : pf_(pf), session_(session), pack_(std::move(pack)), g_(pf) {
    pf_.set_graphics_mode();
    pf_.clear_screen();
    load_tile_images(g_);
    load_palette_file(g_);
    pf_.set_palette(0, 0);
    bright_ = nearest_colour(pf_, 63, 63, 63);
    mark_ = nearest_colour(pf_, 63, 0, 0);
    after_change();
    say(file_name(session_.document().path()) + ": F1 shows the keys");
}

void EditorWindow::say(const std::string& message) {
    status_ = message;
    std::cout << "zabrik-edit: " << message << std::endl;
    dirty_ = true;
}

void EditorWindow::after_change() {
    const auto& problems = session_.problems();
    std::string verdict = "checker: the level is sound";
    if (!problems.empty()) {
        verdict = problems[0].text;
        if (problems.size() > 1) verdict += " (+" + std::to_string(problems.size() - 1) + " more)";
    }
    if (verdict != verdict_) {
        verdict_ = verdict;
        for (const auto& p : problems) std::cout << "zabrik-edit: checker: " << p.text << '\n';
        say(verdict);
    }
    quit_armed_ = false;
    dirty_ = true;
}

void EditorWindow::draw_status() {
    std::string line =
        entry_ == Entry::None
            ? status_
            : (entry_ == Entry::Title ? std::string("title: ")
                                      : "note " + std::to_string(entry_line_ + 1) + "/" +
                                            std::to_string(entry_comments_.size()) + ": ") +
                  entry_text_ + "_";
    if (int(line.size()) > kStatusColumns) line = line.substr(0, kStatusColumns - 1) + "~";
    // The text grid's last row scrolls the screen when printed on: the line is printed a
    // row higher and moved down.
    constexpr int kRow = kStatusY / 8;  // row above the last, counted from 1
    pf_.set_text_colour(float(bright_));
    pf_.set_text_position(kRow, 1);
    pf_.print_text(line);
    const float top = float(kStatusY - 8);
    pf_.capture_image(0, top, kScreenWidth - 1, top + 7, status_strip_);
    pf_.fill_box(0, top, kScreenWidth - 1, top + 7, 0);
}

void EditorWindow::draw_brush(int index, float x, float y) {
    const Brush& b = tile_bar()[index];
    // A raised image in the bar's first slot would leave the screen: it is shown lower.
    auto put = [&](const TileImage& image) {
        put_bank_image(g_, image.image, x, std::max(0.0f, y + float(image.dy)));
    };
    if (!b.overlay) {
        const TileRow* row = tile_row(b.tile);
        for (int i = 0; i < row->image_count; ++i) put(row->images[i]);
        return;
    }
    if (const OverlayRow* o = overlay_row(b.digit)) {
        for (int i = 0; i < o->image_count; ++i) put(o->images[i]);
        return;
    }
    pf_.draw_line(x + 3, y + 3, x + 12, y + 12, float(mark_));  // no overlay
    pf_.draw_line(x + 12, y + 3, x + 3, y + 12, float(mark_));
}

void EditorWindow::draw_tile_bar() {
    pf_.fill_box(kBarX, 0, kScreenWidth - 1, kStatusY - 1, 0);
    for (int slot = 0; slot < kBarSlots; ++slot) {
        const int index = bar_top_ + slot;
        if (index >= int(tile_bar().size())) break;
        const float y = float(slot * kCell);
        draw_brush(index, kBarImageX, y);
        if (index == session_.brush())
            pf_.draw_box(kBarX, y, kScreenWidth - 1, y + kCell - 1, float(bright_));
    }
}

void EditorWindow::draw() {
    pf_.clear_screen();
    draw_status();
    draw_playfield_frame(g_);
    g_.levels.level_line = session_.document().item() + "   ";
    try {
        build_level_cells(g_);
    } catch (const RunTimeFailure&) {
        // Over a list's capacity: the checker says so; the cells up to there are shown.
    }
    for (int c = kFirstInteriorColumn - 1; c <= kLastInteriorColumn + 1; ++c) {
        for (int r = kFirstInteriorRow - 1; r <= kLastInteriorRow + 1; ++r) {
            if (!session_.marked(c, r)) continue;
            const float x = float(c * kCell), y = float(r * kCell);
            pf_.draw_box(x, y, x + kCell - 1, y + kCell - 1, float(mark_));
        }
    }
    const float cx = float(session_.cursor_column() * kCell),
                cy = float(session_.cursor_row() * kCell);
    pf_.draw_box(cx + 2, cy + 2, cx + kCell - 3, cy + kCell - 3, float(bright_));
    draw_tile_bar();
    pf_.fill_box(0, kStatusY, kScreenWidth - 1, kScreenHeight - 1, 0);
    pf_.put_image(0, kStatusY, status_strip_);
    dirty_ = false;
}

void EditorWindow::set_brush(int index) {
    session_.set_brush(index);
    const int b = session_.brush();
    if (b < bar_top_) bar_top_ = b;
    if (b >= bar_top_ + kBarSlots) bar_top_ = b - kBarSlots + 1;
    const Brush& brush = tile_bar()[b];
    if (!brush.overlay) {
        say(std::string("tile: ") + tile_row(brush.tile)->name);
    } else {
        say(brush.digit == kNoOverlay ? std::string("overlay: none")
                                      : std::string("overlay: ") + brush.digit);
    }
}

void EditorWindow::on_mouse(const MouseEvent& e) {
    const int column = e.x / kCell, row = e.y / kCell;
    const bool on_bar = e.x >= kBarX && e.y < kStatusY;
    switch (e.kind) {
        case MouseEvent::Kind::Press:
            if (e.button == MouseButton::Left) {
                if (on_bar) {
                    if (bar_top_ + row < int(tile_bar().size())) set_brush(bar_top_ + row);
                } else {
                    left_down_ = true;
                    session_.begin_stroke(column, row);
                }
            } else if (e.button == MouseButton::Right && !on_bar) {
                session_.pick(column, row);
                set_brush(session_.brush());
            }
            break;
        case MouseEvent::Kind::Move:
            if (left_down_ && !on_bar) session_.stroke_to(column, row);
            break;
        case MouseEvent::Kind::Release:
            if (e.button == MouseButton::Left && left_down_) {
                left_down_ = false;
                session_.end_stroke();
                after_change();
            }
            break;
        case MouseEvent::Kind::Wheel:
            set_brush(session_.brush() - e.wheel);
            break;
    }
    dirty_ = true;
}

void EditorWindow::on_entry_key(char c) {
    if (c == 27) {
        entry_ = Entry::None;
    } else if (c == 13) {
        if (entry_ == Entry::Title) {
            session_.set_title(entry_text_);
        } else {
            entry_comments_[entry_line_] = entry_text_;
            std::vector<std::string> comments;
            for (const std::string& line : entry_comments_)
                if (!line.empty()) comments.push_back(line);
            session_.set_comments(comments);
        }
        entry_ = Entry::None;
        after_change();
    } else if (c == 8) {
        if (!entry_text_.empty()) entry_text_.pop_back();
    } else if (c >= 32 && c < 127) {
        entry_text_ += c;
    }
    dirty_ = true;
}

void EditorWindow::save() {
    std::string error;
    if (!session_.save(error)) {
        say("not saved: " + error);
        return;
    }
    const auto n = session_.problems().size();
    say("saved " + file_name(session_.document().path()) +
        (n ? " as a draft (" + std::to_string(n) + " problems)" : ""));
}

void EditorWindow::save_into_pack() {
    if (!session_.problems().empty()) {
        say("not into a pack: " + session_.problems()[0].text);
        return;
    }
    const std::string item = session_.document().item();
    if (route_item_ != item) {
        say("not into a pack yet: F5 must find a route first");
        return;
    }
    std::string error;
    if (!session_.save(error)) {
        say("not saved: " + error);
        return;
    }
    solver::Route route;
    for (uint8_t v : route_) {
        route.push_back(v == solver::port_value(solver::Port::Right)  ? solver::Port::Right
                        : v == solver::port_value(solver::Port::Left) ? solver::Port::Left
                        : v == solver::port_value(solver::Port::Up)   ? solver::Port::Up
                                                                      : solver::Port::Neutral);
    }
    const std::filesystem::path level = session_.document().path();
    const std::string proof = std::filesystem::path(level).replace_extension(".keys").string();
    if (!write_file(proof,
                    solver::level_proof_text(route, "proof of " + level.filename().string() +
                                                        ", from the level's first frame"),
                    error)) {
        say("not into a pack: " + error);
        return;
    }
    int position = 0;
    say("playing the pack's proof through...");
    draw();
    if (!editor::save_into_pack(pack_, level.stem().string(), item, solver::steps_of(route),
                                position, error)) {
        say("not into a pack: " + error);
        return;
    }
    say("in " + file_name(pack_) + " as level " + std::to_string(position) + ", with its proof");
}

void EditorWindow::start_search() {
    search_.start(session_.document().item());
    search_said_ = 0;
    say("searching a route...");
}

void EditorWindow::follow_search() {
    if (auto result = search_.take()) {
        if (!result->failure.empty()) {
            say("the search failed: " + result->failure);
        } else if (!result->route) {
            say("no route found within the search limit (" + std::to_string(result->states) +
                " states)");
        } else {
            route_item_ = result->item;
            route_.clear();
            for (solver::Port p : *result->route) route_.push_back(solver::port_value(p));
            const bool current = result->item == session_.document().item();
            say("completable: " + std::to_string(result->route->size()) + " frames" +
                (current ? " - F6 replays the route" : " (before the last change)"));
        }
        return;
    }
    if (!search_.running()) return;
    const double now = pf_.timer_seconds();
    if (now - search_said_ >= kProgressSeconds || now < search_said_) {
        search_said_ = now;
        status_ = "searching: " + std::to_string(search_.states()) + " states";
        dirty_ = true;
    }
}

void EditorWindow::play(const PortRecord* route, const char* what) {
    const std::string item = session_.document().item();
    const PlayResult outcome = play_level(g_, item, route);
    if (!route) {
        last_play_ = outcome.record;
        last_play_item_ = item;
    }
    pf_.set_graphics_mode();
    load_palette_file(g_);
    pf_.set_palette(0, 0);
    std::string message = std::string(what) +
                          (outcome.completed ? ": completed in " : ": ended after ") +
                          std::to_string(outcome.frames) + " frames";
    if (!route) message += " - F7 replays it";
    say(message);
}

bool EditorWindow::on_key(const std::string& key) {
    if (key.empty()) return true;
    if (entry_ != Entry::None) {
        if (key[0] != 0) {
            on_entry_key(key[0]);
        } else if (entry_ == Entry::Comment &&
                   (key[1] == char(kScanUp) || key[1] == char(kScanDown))) {
            entry_comments_[entry_line_] = entry_text_;
            if (key[1] == char(kScanUp) && entry_line_ > 0) --entry_line_;
            const bool last = entry_line_ + 1 == entry_comments_.size();
            if (key[1] == char(kScanDown) && (!last || !entry_text_.empty())) {
                if (last) entry_comments_.emplace_back();
                ++entry_line_;
            }
            entry_text_ = entry_comments_[entry_line_];
            dirty_ = true;
        }
        return true;
    }
    if (key[0] != 0) {
        const char c = key[0];
        if (c == ctrl('Z')) {
            if (session_.undo()) after_change();
        } else if (c == ctrl('Y')) {
            if (session_.redo()) after_change();
        } else if (c == ctrl('S')) {
            save();
        } else if (c == ctrl('P')) {
            save_into_pack();
        } else if (c == ' ') {
            session_.paint(session_.cursor_column(), session_.cursor_row());
            after_change();
        } else if (c == 13) {
            session_.pick(session_.cursor_column(), session_.cursor_row());
            set_brush(session_.brush());
        } else if (c == '[' || c == ']') {
            set_brush(session_.brush() + (c == ']' ? 1 : -1));
        } else if (c == 27 && search_.running()) {
            search_.stop();
            say("search stopped");
        }
        dirty_ = true;
        return true;
    }
    static int help_line = 0;
    switch (static_cast<unsigned char>(key[1])) {
        case kScanUp:
            session_.move_cursor(0, -1);
            break;
        case kScanDown:
            session_.move_cursor(0, 1);
            break;
        case kScanLeft:
            session_.move_cursor(-1, 0);
            break;
        case kScanRight:
            session_.move_cursor(1, 0);
            break;
        case kScanPgUp:
            set_brush(session_.brush() - 1);
            break;
        case kScanPgDn:
            set_brush(session_.brush() + 1);
            break;
        case kScanF1:
            say(kHelpLines[help_line++ % std::size(kHelpLines)]);
            break;
        case kScanF2:
            entry_ = Entry::Title;
            entry_text_ = session_.document().content().title;
            break;
        case kScanF3: {
            entry_ = Entry::Comment;
            entry_comments_ = session_.document().content().comments;
            if (entry_comments_.empty()) entry_comments_.emplace_back();
            entry_line_ = 0;
            entry_text_ = entry_comments_[0];
            break;
        }
        case kScanF5:
            start_search();
            break;
        case kScanF6:
            if (route_item_ == session_.document().item()) {
                play(&route_, "route");
            } else {
                say("no route for this level yet: F5 searches one");
            }
            break;
        case kScanF7:
            if (!last_play_.empty() && last_play_item_ == session_.document().item()) {
                play(&last_play_, "replay");
            } else {
                say("nothing to replay: F9 plays the level");
            }
            break;
        case kScanF9:
            play(nullptr, "play");
            break;
        case kScanF10:
            if (!session_.modified() || quit_armed_) return false;
            quit_armed_ = true;
            say("unsaved changes: F10 again leaves, Ctrl+S saves");
            return true;
        default:
            break;
    }
    dirty_ = true;
    return true;
}

void EditorWindow::run() {
    for (;;) {
        const float t0 = pf_.timer_seconds();
        while (auto m = pf_.poll_mouse()) on_mouse(*m);
        for (std::string key = pf_.poll_key(); !key.empty(); key = pf_.poll_key())
            if (!on_key(key)) return;
        follow_search();
        if (dirty_) draw();
        pf_.wait_since(t0, kFrameSeconds);
    }
}

}  // namespace zb::editor
