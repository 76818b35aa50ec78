#include "editor/editor_window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <utility>

#include "common/regular_file.h"
#include "editor/pack_file.h"
#include "editor/recent_files.h"
#include "editor/status_text.h"
#include "editor/unsaved_work.h"
#include "game/assets/image_bank.h"
#include "game/assets/palette_file.h"
#include "game/levels/level_builder.h"
#include "game/levels/playfield_frame.h"
#include "game/levels/tile_map.h"
#include "game/platform/scan_codes.h"

namespace zb::editor {

namespace {

constexpr int kCell = kCellPixels;
constexpr int kBarX = 304;  // right of the frame's wall
// Images are 17 pixels wide, their left column black: drawn a pixel to the left, the bar's
// tiles end at the screen's edge.
constexpr int kBarImageX = kBarX - 1;
constexpr int kBarSlots = 12;
constexpr int kStatusY = 192;  // below the frame's floor
constexpr int kStatusColumns = kScreenWidth / 8;
constexpr float kFrameSeconds = 0.05f;  // wakes at every clock step
constexpr double kProgressSeconds = 0.5;

constexpr double kQuitSeconds = 3;       // a first F10 with unsaved changes asks this long
constexpr double kAutosaveSeconds = 60;  // unsaved changes are kept this often
constexpr double kBriefSeconds = 3;      // then the verdict is back in the status line
constexpr int kSheetRows = 23;           // text rows of a sheet, above its hint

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

EditorWindow::EditorWindow(Platform& pf, EditSession& session, std::string pack, std::ostream& said)
    : pf_(pf), session_(session), pack_(std::move(pack)), said_(said), g_(pf) {
    pf_.set_graphics_mode();
    pf_.clear_screen();
    load_tile_images(g_);
    load_palette_file(g_);
    pf_.set_palette(0, 0);
    bright_ = nearest_colour(pf_, 63, 63, 63);
    mark_ = nearest_colour(pf_, 63, 0, 0);
    chosen_ = nearest_colour(pf_, 63, 63, 0);
    dim_ = nearest_colour(pf_, 24, 24, 24);
    after_change();
    // The verdict is back after the greeting.
    if (session_.problems().empty())
        say(file_name(session_.document().path()) + ": F1 shows the keys", true, true);
    autosaved_at_ = pf_.timer_seconds();
    // Work an earlier run could not save, where it differs from the file.
    std::string kept, file, why;
    const std::string rescue = rescue_path(session_.document().path());
    if (files::read_regular_file(rescue, kept, why)) {
        files::read_regular_file(session_.document().path(), file, why);
        if (kept != file) {
            rescue_offered_ = true;
            say(file_name(rescue) + " holds changes that were never saved: R takes them back");
        }
    }
}

void EditorWindow::restore() {
    const std::string rescue = rescue_path(session_.document().path());
    std::string text, error;
    LevelDocument kept;
    if (!rescue_offered_) {
        say("nothing to take back: no unsaved changes of an earlier run");
    } else if (!files::read_regular_file(rescue, text, error) ||
               !LevelDocument::parse(rescue, text, kept, error)) {
        say("not taken back: " + error);
    } else {
        session_.restore(std::move(kept));
        rescue_offered_ = false;
        rescue_written_ = rescue;  // saving makes it needless
        after_change();
        say("the changes of " + file_name(rescue) + " are back, unsaved: Ctrl+S saves them");
    }
}

// Every minute with unsaved changes they are kept, so that not even a crash loses them.
void EditorWindow::autosave() {
    const double now = pf_.timer_seconds();
    if (now < autosaved_at_) autosaved_at_ = now;  // midnight
    if (now - autosaved_at_ < kAutosaveSeconds) return;
    autosaved_at_ = now;
    if (!session_.modified() || session_.document().content() == autosaved_) return;
    std::string where, error;
    if (keep_unsaved_work(session_, where, error)) {
        autosaved_ = session_.document().content();
        rescue_written_ = where;
        said_ << "zabrik-edit: autosave: unsaved changes kept in " << where << std::endl;
    } else {
        say("autosave failed: " + error);
    }
}

// Saved: the copy the autosave kept is needless.
void EditorWindow::forget_rescue() {
    if (rescue_written_.empty()) return;
    std::remove(rescue_written_.c_str());
    rescue_written_.clear();
    rescue_offered_ = false;
}

void EditorWindow::say(const std::string& message, bool echo, bool brief) {
    status_ = message;
    status_brief_ = brief;
    status_since_ = pf_.timer_seconds();
    status_shown_ = 0;
    if (echo) said_ << "zabrik-edit: " << message << std::endl;
    dirty_ = true;
}

void EditorWindow::after_change() {
    const auto& problems = session_.problems();
    std::string verdict = "checker: the level is sound";
    if (!problems.empty()) {
        verdict = "checker: ";
        if (problems.size() > 1) verdict += std::to_string(problems.size()) + " problems: ";
        for (std::size_t i = 0; i < problems.size(); ++i)
            verdict += (i ? "; " : "") + problems[i].text;
    }
    if (verdict != verdict_) {
        verdict_ = verdict;
        for (const auto& p : problems) said_ << "zabrik-edit: checker: " << p.text << '\n';
        said_.flush();
        say(verdict, problems.empty());
    }
    dirty_ = true;
}

void EditorWindow::draw_status() {
    std::string line;
    if (entry_ == Entry::None) {
        const auto lines = wrap_text(status_, kStatusColumns);
        line = lines[std::min(status_shown_, lines.size() - 1)];
    } else {
        const std::string prompt = entry_ == Entry::Title ? std::string("title: ")
                                   : entry_ == Entry::SaveAs
                                       ? std::string("save as: ")
                                       : "note " + std::to_string(entry_line_ + 1) + "/" +
                                             std::to_string(entry_comments_.size()) + ": ";
        line = entry_text_ + "_";
        // The end of a long entry stays in view as it is typed.
        const std::size_t room = kStatusColumns - std::min<std::size_t>(prompt.size(), 20);
        if (line.size() > room) line = "~" + line.substr(line.size() - room + 1);
        line = prompt.substr(0, kStatusColumns - room) + line;
    }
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

// Marks what the game draws as backdrop but is more: the start, where the figure enters,
// and a boost.
void EditorWindow::draw_marker(int tile, float x, float y, bool in_bar) {
    const TileRow* row = tile_row(tile);
    if (!row) return;
    // The bar's two patrollers look alike: an arrow tells their directions apart.
    if (in_bar &&
        (row->effect == TileEffect::PatrollerLeft || row->effect == TileEffect::PatrollerRight)) {
        const float c = float(bright_), tip = row->effect == TileEffect::PatrollerLeft ? 3 : 13;
        const float back = row->effect == TileEffect::PatrollerLeft ? 6 : 10;
        pf_.draw_line(x + 3, y + 14, x + 13, y + 14, c);
        pf_.draw_line(x + tip, y + 14, x + back, y + 12, c);
        pf_.draw_line(x + tip, y + 14, x + back, y + 15, c);
        return;
    }
    if (row->effect == TileEffect::Start) {
        put_bank_image(g_, BankImage::Stand, x, y);
    } else if (row->extra == CellExtra::Boost) {
        const float c = float(bright_);
        pf_.draw_line(x + 8, y + 3, x + 8, y + 13, c);
        pf_.draw_line(x + 4, y + 7, x + 8, y + 3, c);
        pf_.draw_line(x + 12, y + 7, x + 8, y + 3, c);
    }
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
        draw_marker(b.tile, x, y, true);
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
    // More tiles above or below: a notch at that end of the bar.
    const float mid = kBarX + kCell / 2.0f, bottom = kStatusY - 1;
    if (bar_top_ > 0) pf_.draw_line(mid - 3, 3, mid + 3, 3, float(chosen_));
    if (bar_top_ > 0) pf_.draw_line(mid - 2, 2, mid + 2, 2, float(chosen_));
    if (bar_top_ > 0) pf_.draw_line(mid, 0, mid, 1, float(chosen_));
    if (bar_top_ + kBarSlots < int(tile_bar().size())) {
        pf_.draw_line(mid - 3, bottom - 3, mid + 3, bottom - 3, float(chosen_));
        pf_.draw_line(mid - 2, bottom - 2, mid + 2, bottom - 2, float(chosen_));
        pf_.draw_line(mid, bottom - 1, mid, bottom, float(chosen_));
    }
}

void EditorWindow::draw_grid() {
    const float left = float(kFirstInteriorColumn * kCell), top = float(kFirstInteriorRow * kCell);
    const float right = float((kLastInteriorColumn + 1) * kCell) - 1,
                bottom = float((kLastInteriorRow + 1) * kCell) - 1;
    for (int c = kFirstInteriorColumn + 1; c <= kLastInteriorColumn; ++c)
        pf_.draw_line(float(c * kCell), top, float(c * kCell), bottom, float(dim_));
    for (int r = kFirstInteriorRow + 1; r <= kLastInteriorRow; ++r)
        pf_.draw_line(left, float(r * kCell), right, float(r * kCell), float(dim_));
}

void EditorWindow::draw_sheet() {
    pf_.clear_screen();
    pf_.set_text_colour(float(bright_));
    for (int r = 0; r < kSheetRows && sheet_top_ + r < sheet_.size(); ++r) {
        pf_.set_text_position(r + 1, 1);
        pf_.print_text(sheet_[sheet_top_ + r].substr(0, kStatusColumns));
    }
    const bool more = sheet_top_ + kSheetRows < sheet_.size();
    pf_.set_text_position(kSheetRows + 1, 1);
    pf_.print_text(more ? "Space: more; another key: back" : "any key: back");
}

void EditorWindow::open_pack_view() {
    std::string error;
    PackContents contents;
    if (!read_pack(pack_, contents, error)) {
        say("no pack view: " + error);
        return;
    }
    if (contents.items.empty()) {
        say(file_name(pack_) + " has no levels yet: Ctrl+P puts this one in");
        return;
    }
    pack_contents_ = std::move(contents);
    // A level's title is in its source, where the pack's folder still has it.
    pack_titles_.clear();
    const std::filesystem::path folder = std::filesystem::path(pack_).parent_path();
    for (const auto& level : pack_contents_.levels) {
        std::string title, text, why;
        LevelDocument d;
        const std::string source = (folder / (level.name + ".lvl")).string();
        if (files::read_regular_file(source, text, why) &&
            LevelDocument::parse(source, text, d, why))
            title = d.content().title;
        pack_titles_.push_back(title);
    }
    pack_at_ = std::min(pack_at_, pack_contents_.items.size() - 1);
    pack_remove_armed_ = false;
    pack_view_ = true;
    dirty_ = true;
}

void EditorWindow::draw_pack_view() {
    pf_.clear_screen();
    pf_.set_text_colour(float(bright_));
    const auto& levels = pack_contents_.levels;
    pf_.set_text_position(1, 1);
    pf_.print_text(
        (file_name(pack_) + ": " + std::to_string(levels.size()) + " levels, each with its proof")
            .substr(0, kStatusColumns));
    // The chosen level stays in view in a long pack.
    const std::size_t rows = kSheetRows - 2;
    const std::size_t first = pack_at_ < rows ? 0 : pack_at_ - rows + 1;
    for (std::size_t i = first; i < levels.size() && i < first + rows; ++i) {
        std::string line =
            (i == pack_at_ ? "> " : "  ") + std::to_string(i + 1) + " " + levels[i].name;
        if (!pack_titles_[i].empty()) line += ": " + pack_titles_[i];
        pf_.set_text_position(float(i - first + 3), 1);
        pf_.print_text(line.substr(0, kStatusColumns));
    }
    pf_.set_text_position(kSheetRows + 1, 1);
    std::string hint = pack_remove_armed_ ? "Del again removes it; another key keeps it"
                                          : "PgUp PgDn move, Del removes, N renames";
    if (entry_ == Entry::PackName) {
        hint = "name: " + entry_text_ + "_";
        if (hint.size() > kStatusColumns)
            hint = "~" + hint.substr(hint.size() - kStatusColumns + 1);
    }
    pf_.print_text(hint);
}

// The name in the pack's proof: a level saved into the pack again under its old name is
// another level then.
void EditorWindow::rename_pack_level(const std::string& name) {
    const auto& levels = pack_contents_.levels;
    const bool clash = std::any_of(levels.begin(), levels.end(),
                                   [&](const solver::PackLevel& l) { return l.name == name; });
    if (name.empty() || clash || name.find_first_of("\r\n") != std::string::npos) {
        say(name.empty() ? "not renamed: no name" : "not renamed: " + name + " is taken");
        return;
    }
    PackContents changed = pack_contents_;
    const std::string old = changed.levels[pack_at_].name;
    changed.levels[pack_at_].name = name;
    change_pack(std::move(changed), pack_at_, old + " is " + name + " now");
}

void EditorWindow::change_pack(PackContents changed, std::size_t at, const std::string& what) {
    say("playing the pack's proof through...");
    draw();
    std::string error;
    if (!write_pack(pack_, changed, error)) {
        say(file_name(pack_) + " unchanged: " + error);
        return;
    }
    pack_at_ = at;
    say(file_name(pack_) + ": " + what + "; its proof plays through");
    open_pack_view();
}

void EditorWindow::on_pack_key(const std::string& key) {
    const uint8_t scan = key[0] == 0 ? static_cast<uint8_t>(key[1]) : 0;
    const bool remove = scan == kScanDel;
    const bool armed = std::exchange(pack_remove_armed_, false);
    const std::size_t n = pack_contents_.items.size();
    if (scan == kScanUp && pack_at_ > 0) {
        --pack_at_;
    } else if (scan == kScanDown && pack_at_ + 1 < n) {
        ++pack_at_;
    } else if ((scan == kScanPgUp && pack_at_ > 0) || (scan == kScanPgDn && pack_at_ + 1 < n)) {
        const std::size_t to = scan == kScanPgUp ? pack_at_ - 1 : pack_at_ + 1;
        PackContents changed = pack_contents_;
        std::swap(changed.items[pack_at_], changed.items[to]);
        std::swap(changed.levels[pack_at_], changed.levels[to]);
        const std::string what =
            pack_contents_.levels[pack_at_].name + " is level " + std::to_string(to + 1);
        change_pack(std::move(changed), to, what);
    } else if (remove && n == 1) {
        say("the pack's last level stays: delete " + file_name(pack_) + " to start anew");
    } else if (remove && !armed) {
        pack_remove_armed_ = true;
    } else if (remove) {
        PackContents changed = pack_contents_;
        const std::string name = changed.levels[pack_at_].name;
        changed.items.erase(changed.items.begin() + std::ptrdiff_t(pack_at_));
        changed.levels.erase(changed.levels.begin() + std::ptrdiff_t(pack_at_));
        change_pack(std::move(changed), std::min(pack_at_, n - 2), name + " removed");
    } else if (key[0] == 'n' || key[0] == 'N') {
        entry_ = Entry::PackName;
        entry_text_ = pack_contents_.levels[pack_at_].name;
    } else if (key[0] == 27 || scan == kScanF8) {
        pack_view_ = false;
    }
    dirty_ = true;
}

void EditorWindow::draw() {
    dirty_ = false;
    if (pack_view_) {
        draw_pack_view();
        return;
    }
    if (!sheet_.empty()) {
        draw_sheet();
        return;
    }
    pf_.clear_screen();
    draw_status();
    draw_playfield_frame(g_);
    g_.levels.level_line = session_.document().item() + "   ";
    try {
        build_level_cells(g_);
    } catch (const RunTimeFailure&) {
        // Over a list's capacity: the checker says so; the cells up to there are shown.
    }
    const LevelDocument& d = session_.document();
    for (int c = kFirstInteriorColumn; c <= kLastInteriorColumn; ++c)
        for (int r = kFirstInteriorRow; r <= kLastInteriorRow; ++r)
            draw_marker(d.tile(c, r), float(c * kCell), float(r * kCell));
    if (grid_) draw_grid();
    for (int c = kFirstInteriorColumn - 1; c <= kLastInteriorColumn + 1; ++c) {
        for (int r = kFirstInteriorRow - 1; r <= kLastInteriorRow + 1; ++r) {
            if (!session_.marked(c, r)) continue;
            const float x = float(c * kCell), y = float(r * kCell);
            pf_.draw_box(x, y, x + kCell - 1, y + kCell - 1, float(mark_));
        }
    }
    if (const auto& sel = session_.selection(); sel && !floating_) {
        pf_.draw_box(float(sel->left * kCell), float(sel->top * kCell),
                     float(sel->right * kCell + kCell - 1), float(sel->bottom * kCell + kCell - 1),
                     float(chosen_));
    }
    if (floating_) draw_block();
    const float cx = float(session_.cursor_column() * kCell),
                cy = float(session_.cursor_row() * kCell);
    pf_.draw_box(cx + 2, cy + 2, cx + kCell - 3, cy + kCell - 3, float(bright_));
    draw_tile_bar();
    pf_.fill_box(0, kStatusY, kScreenWidth - 1, kScreenHeight - 1, 0);
    pf_.put_image(0, kStatusY, status_strip_);
}

// The pasted block where it would go, over the level.
void EditorWindow::draw_block() {
    const Block& b = session_.clipboard();
    int right = float_column_, bottom = float_row_;
    for (int r = 0; r < b.rows; ++r) {
        for (int c = 0; c < b.columns; ++c) {
            const int column = float_column_ + c, row = float_row_ + r;
            if (column > kLastInteriorColumn || row > kLastInteriorRow) continue;
            right = std::max(right, column);
            bottom = std::max(bottom, row);
            const float x = float(column * kCell), y = float(row * kCell);
            pf_.fill_box(x + 1, y + 1, x + kCell, y + kCell, 0);
            const std::size_t i = std::size_t(r * b.columns + c);
            if (const TileRow* tile = tile_row(b.tiles[i])) {
                for (int k = 0; k < tile->image_count; ++k)
                    put_bank_image(g_, tile->images[k].image, x, y + float(tile->images[k].dy));
                draw_marker(b.tiles[i], x, y);
            }
            if (const OverlayRow* o = overlay_row(b.overlays[i]))
                for (int k = 0; k < o->image_count; ++k)
                    put_bank_image(g_, o->images[k].image, x, y + float(o->images[k].dy));
        }
    }
    pf_.draw_box(float(float_column_ * kCell), float(float_row_ * kCell),
                 float(right * kCell + kCell - 1), float(bottom * kCell + kCell - 1),
                 float(chosen_));
}

void EditorWindow::select_to_cursor() {
    session_.select(corner_column_, corner_row_, session_.cursor_column(), session_.cursor_row());
}

void EditorWindow::show_sheet(std::vector<std::string> lines) {
    sheet_ = std::move(lines);
    sheet_top_ = 0;
    dirty_ = true;
}

void EditorWindow::set_brush(int index) {
    session_.set_brush(index);
    const int b = session_.brush();
    if (b < bar_top_) bar_top_ = b;
    if (b >= bar_top_ + kBarSlots) bar_top_ = b - kBarSlots + 1;
    say(brush_name(b), true, true);
}

std::string EditorWindow::brush_name(int index) const {
    const Brush& brush = tile_bar()[index];
    if (!brush.overlay) return std::string("tile: ") + tile_row(brush.tile)->name;
    return brush.digit == kNoOverlay ? std::string("overlay: none")
                                     : std::string("overlay: ") + brush.digit;
}

void EditorWindow::on_mouse(const MouseEvent& e) {
    // A window of another shape shows black bands around the picture; they are no part of it.
    const bool on_picture = e.on_screen;
    const int column = e.x / kCell, row = e.y / kCell;
    const bool on_bar = on_picture && e.x >= kBarX && e.y < kStatusY;
    if (!sheet_.empty() || entry_ != Entry::None) return;
    const bool in_playfield = on_picture && column >= kFirstInteriorColumn &&
                              column <= kLastInteriorColumn && row >= kFirstInteriorRow &&
                              row <= kLastInteriorRow;
    if (floating_ && in_playfield) {
        float_column_ = column;
        float_row_ = row;
    }
    const int hovered = on_bar && bar_top_ + row < int(tile_bar().size()) ? bar_top_ + row : -1;
    if (hovered != hovered_) {
        hovered_ = hovered;
        if (hovered >= 0) say(brush_name(hovered), false, true);
    }
    switch (e.kind) {
        case MouseEvent::Kind::Press:
            quit_armed_at_ = -1;
            if (!on_picture) break;
            if (floating_) {
                if (e.button == MouseButton::Left && in_playfield) {
                    floating_ = false;
                    session_.paste(float_column_, float_row_);
                    after_change();
                    say("pasted: Ctrl+Z takes it back");
                }
                break;
            }
            if (e.button == MouseButton::Middle && in_playfield) {
                middle_down_ = true;
                corner_column_ = column;
                corner_row_ = row;
                session_.select(column, row, column, row);
            } else if (e.button == MouseButton::Left) {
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
            if (left_down_ && on_picture && !on_bar) session_.stroke_to(column, row);
            if (middle_down_ && in_playfield)
                session_.select(corner_column_, corner_row_, column, row);
            break;
        case MouseEvent::Kind::Release:
            if (e.button == MouseButton::Middle) middle_down_ = false;
            if (e.button == MouseButton::Left && left_down_) {
                left_down_ = false;
                session_.end_stroke();
                after_change();
                if (const std::string why = session_.take_refusal(); !why.empty()) say(why);
            }
            break;
        case MouseEvent::Kind::Wheel:
            set_brush(session_.brush() - e.wheel);
            break;
    }
    dirty_ = true;
}

void EditorWindow::finish_entry() {
    const Entry entry = entry_;
    entry_ = Entry::None;
    if (entry == Entry::Title) {
        session_.set_title(entry_text_);
    } else if (entry == Entry::Comment) {
        entry_comments_[entry_line_] = entry_text_;
        std::vector<std::string> comments;
        for (const std::string& line : entry_comments_)
            if (!line.empty()) comments.push_back(line);
        session_.set_comments(comments);
    } else if (entry == Entry::SaveAs) {
        save_as(entry_text_);
        return;
    } else if (entry == Entry::PackName) {
        rename_pack_level(entry_text_);
        return;
    }
    after_change();
}

void EditorWindow::on_entry_key(const std::string& key) {
    const char c = key[0];
    if (c == 0) {
        if (entry_ == Entry::Comment && (key[1] == char(kScanUp) || key[1] == char(kScanDown))) {
            entry_comments_[entry_line_] = entry_text_;
            if (key[1] == char(kScanUp) && entry_line_ > 0) --entry_line_;
            const bool last = entry_line_ + 1 == entry_comments_.size();
            if (key[1] == char(kScanDown) && (!last || !entry_text_.empty())) {
                if (last) entry_comments_.emplace_back();
                ++entry_line_;
            }
            entry_text_ = entry_comments_[entry_line_];
        }
    } else if (c == 27) {
        entry_ = Entry::None;
        if (entry_confirm_) say("not saved: the file stays as it was");
    } else if (c == 13) {
        finish_entry();
    } else if (c == 8) {
        if (!entry_text_.empty()) entry_text_.pop_back();
        entry_confirm_ = false;
    } else if (c >= 32 && c < 127) {
        entry_text_ += c;
        entry_confirm_ = false;
    }
    dirty_ = true;
}

void EditorWindow::save() {
    std::string error;
    if (!session_.save(error)) {
        say("not saved: " + error + " - the changes are still here; Ctrl+A saves elsewhere");
        return;
    }
    forget_rescue();
    const auto n = session_.problems().size();
    say("saved " + file_name(session_.document().path()) +
        (n ? " as a draft (" + std::to_string(n) + " problems)" : ""));
}

void EditorWindow::save_as(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty()) {
        say("not saved: no file name");
        return;
    }
    const fs::path current(session_.document().path());
    fs::path target = fs::path(name).is_absolute() ? fs::path(name) : current.parent_path() / name;
    if (!target.has_extension()) target += ".lvl";
    target = target.lexically_normal();
    std::error_code ec;
    const bool there = fs::exists(target, ec) || ec;
    if (there && target != current && !entry_confirm_) {
        // Asked once; Enter again writes over it.
        entry_ = Entry::SaveAs;
        entry_confirm_ = true;
        say(target.string() + (ec ? ": " + ec.message() : " is there") +
            ": Enter again replaces it, Esc keeps it");
        return;
    }
    entry_confirm_ = false;
    std::string error;
    if (!session_.save_as(target.string(), error)) {
        say("not saved: " + error + " - the changes are still here");
        return;
    }
    forget_rescue();
    if (!note_recent_file(target.string(), error)) said_ << "zabrik-edit: " << error << '\n';
    const auto n = session_.problems().size();
    say("saved as " + target.string() +
        (n ? " (a draft, " + std::to_string(n) + " problems)" : ""));
}

void EditorWindow::save_into_pack() {
    if (!session_.problems().empty()) {
        say("not into a pack: " + verdict_);
        return;
    }
    const std::string item = session_.document().item();
    if (route_item_ != item) {
        say("not into a pack yet: it needs a proof - a route of F5, or a play of F9 that "
            "completes the level, kept with K");
        return;
    }
    namespace fs = std::filesystem;
    const fs::path level = session_.document().path();
    const std::string level_proof = proof_path(level.string());
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(level_proof, ec),
                   b = fs::weakly_canonical(proof_path(pack_), ec);
    if (a == b || level_proof == proof_path(pack_)) {
        say("not into a pack: the level's proof " + file_name(level_proof) +
            " would be the pack's own proof - save the level under another name (Ctrl+A) or "
            "give another pack (--pack)");
        return;
    }
    std::string error;
    if (!session_.save(error)) {
        say("not saved: " + error + " - the changes are still here");
        return;
    }
    forget_rescue();
    solver::Route route;
    for (uint8_t v : route_) {
        route.push_back(v == solver::port_value(solver::Port::Right)  ? solver::Port::Right
                        : v == solver::port_value(solver::Port::Left) ? solver::Port::Left
                        : v == solver::port_value(solver::Port::Up)   ? solver::Port::Up
                                                                      : solver::Port::Neutral);
    }
    int position = 0;
    bool replaced = false;
    say("playing the pack's proof through...");
    draw();
    const std::string name = pack_level_name(pack_, level.string());
    if (!editor::save_into_pack(pack_, name, item, solver::steps_of(route), position, replaced,
                                error)) {
        say("not into a pack: " + error);
        return;
    }
    // The level's own proof only after the pack's, so the one can never be lost to the other.
    if (!write_file(level_proof,
                    solver::level_proof_text(route, "proof of " + level.filename().string() +
                                                        ", from the level's first frame"),
                    error)) {
        say("in " + file_name(pack_) + " as level " + std::to_string(position) +
            ", but its own proof is not saved: " + error);
        return;
    }
    say(std::string(replaced ? "replaced level " : "added as level ") + std::to_string(position) +
        " of " + file_name(pack_) + " (" + name + "), with its proof");
}

void EditorWindow::start_search() {
    if (!session_.problems().empty()) {
        say("no search: " + verdict_);
        return;
    }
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

void EditorWindow::play(const PortRecord* route, const char* what, RouteEnd end) {
    for (const auto& p : session_.problems()) {
        if (p.unplayable) {
            say(std::string("no ") + what + ": " + p.text);
            return;
        }
    }
    const std::string item = session_.document().item();
    PlayResult outcome;
    std::string failure;
    try {
        outcome = play_level(g_, item, route, end);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    pf_.set_graphics_mode();
    load_palette_file(g_);
    pf_.set_palette(0, 0);
    if (!failure.empty()) {
        say(std::string("no ") + what + ": " + failure);
        return;
    }
    if (!route) {
        last_play_ = outcome.record;
        last_play_item_ = item;
        // A proof starts at the level's first frame and never restarts it.
        last_play_proves_ = outcome.at_exit && outcome.restarts == 0;
    }
    std::string message = std::string(what) +
                          (outcome.completed ? ": completed in " : ": ended after ") +
                          std::to_string(outcome.frames) + " frames";
    if (!route)
        message +=
            last_play_proves_ ? " - K keeps this play as the level's proof" : " - F7 replays it";
    say(message);
}

// A try of one part of the level: never recorded, so never a proof.
void EditorWindow::play_from_cursor() {
    const int column = session_.cursor_column(), row = session_.cursor_row();
    const TileRow* tile = tile_row(session_.document().tile(column, row));
    if (tile && tile->kind == CellKind::Solid) {
        say("no play from the cursor: its cell is solid");
        return;
    }
    // No start is needed; a level the game cannot build fails below, and says so.
    PlayResult outcome;
    std::string failure;
    try {
        outcome = play_level(g_, session_.document().item(), nullptr, RouteEnd::Stops,
                             std::make_pair(column, row));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    pf_.set_graphics_mode();
    load_palette_file(g_);
    pf_.set_palette(0, 0);
    if (!failure.empty()) {
        say("no play from the cursor: " + failure);
        return;
    }
    say(std::string("play from the cursor: ") +
        (outcome.completed ? "completed in " : "ended after ") + std::to_string(outcome.frames) +
        " frames (a try, never a proof)");
}

void EditorWindow::show_recent() {
    recent_.clear();
    for (const std::string& path : recent_files())
        if (path != session_.document().path()) recent_.push_back(path);
    if (recent_.empty()) {
        say("no other level opened lately");
        return;
    }
    std::vector<std::string> lines = {"Levels opened lately: a digit opens one"};
    for (std::size_t i = 0; i < recent_.size() && i < 10; ++i) {
        const std::string& p = recent_[i];
        // The end of a long path says most.
        const std::size_t room = kStatusColumns - 2;
        lines.push_back(std::to_string(i) + " " +
                        (p.size() > room ? "~" + p.substr(p.size() - room + 1) : p));
    }
    show_sheet(lines);
}

bool EditorWindow::open_recent(std::size_t index) {
    const std::string path = recent_[index];
    LevelDocument probe;
    std::string error;
    if (!LevelDocument::open(path, probe, error)) {
        say("not opened: " + error);
        return true;
    }
    if (leave("Ctrl+O and " + std::to_string(index))) return true;
    next_level_ = path;
    return false;
}

void EditorWindow::keep_play() {
    if (!last_play_proves_ || last_play_item_ != session_.document().item()) {
        say("no play to keep: complete the level in F9, without a restart");
        return;
    }
    route_ = last_play_;
    route_item_ = last_play_item_;
    say("this play is the level's proof: Ctrl+P puts the level into " + file_name(pack_));
}

bool EditorWindow::leave(const std::string& again) {
    if (!session_.modified()) return false;
    const double now = pf_.timer_seconds();
    const bool armed =
        quit_armed_at_ >= 0 && now >= quit_armed_at_ && now - quit_armed_at_ < kQuitSeconds;
    if (!armed) {
        quit_armed_at_ = now;
        say("unsaved changes: " + again + " again within 3 s leaves them in " +
            file_name(rescue_path(session_.document().path())) + "; Ctrl+S saves");
        return true;
    }
    quit_armed_at_ = -1;
    std::string where, error;
    if (!keep_unsaved_work(session_, where, error)) {
        say("not left: the unsaved changes cannot be kept (" + error + ") - Ctrl+A saves them");
        return true;
    }
    said_ << "zabrik-edit: unsaved changes kept in " << where << std::endl;
    return false;
}

bool EditorWindow::on_command(Command command) {
    switch (command) {
        case Command::None:
            break;
        case Command::CursorUp:
        case Command::CursorDown:
        case Command::CursorLeft:
        case Command::CursorRight:
            session_.move_cursor(command == Command::CursorLeft    ? -1
                                 : command == Command::CursorRight ? 1
                                                                   : 0,
                                 command == Command::CursorUp     ? -1
                                 : command == Command::CursorDown ? 1
                                                                  : 0);
            if (marking_) select_to_cursor();
            if (floating_) {
                float_column_ = session_.cursor_column();
                float_row_ = session_.cursor_row();
            }
            break;
        case Command::Paint:
            if (floating_) {
                floating_ = false;
                session_.paste(float_column_, float_row_);
                after_change();
                say("pasted: Ctrl+Z takes it back");
                break;
            }
            session_.paint(session_.cursor_column(), session_.cursor_row());
            after_change();
            if (const std::string why = session_.take_refusal(); !why.empty()) say(why);
            break;
        case Command::Pick:
            session_.pick(session_.cursor_column(), session_.cursor_row());
            set_brush(session_.brush());
            break;
        case Command::BrushBefore:
            set_brush(session_.brush() - 1);
            break;
        case Command::BrushAfter:
            set_brush(session_.brush() + 1);
            break;
        case Command::Undo:
            if (session_.undo()) after_change();
            break;
        case Command::Redo:
            if (session_.redo()) after_change();
            break;
        case Command::Save:
            save();
            break;
        case Command::SaveAs:
            entry_ = Entry::SaveAs;
            entry_confirm_ = false;
            entry_text_ = file_name(session_.document().path());
            break;
        case Command::IntoPack:
            save_into_pack();
            break;
        case Command::EditTitle:
            entry_ = Entry::Title;
            entry_text_ = session_.document().content().title;
            break;
        case Command::EditComments:
            entry_ = Entry::Comment;
            entry_comments_ = session_.document().content().comments;
            if (entry_comments_.empty()) entry_comments_.emplace_back();
            entry_line_ = 0;
            entry_text_ = entry_comments_[0];
            break;
        case Command::Problems: {
            std::vector<std::string> lines = {"The checker:"};
            if (session_.problems().empty()) lines.push_back("  the level is sound");
            for (const auto& p : session_.problems())
                for (const std::string& l : wrap_text("- " + p.text, kStatusColumns - 2))
                    lines.push_back((l.starts_with("- ") ? "" : "  ") + l);
            show_sheet(lines);
            break;
        }
        case Command::Play:
            play(nullptr, "play");
            break;
        case Command::PlayFromCursor:
            play_from_cursor();
            break;
        case Command::KeepPlay:
            keep_play();
            break;
        case Command::Replay:
            if (!last_play_.empty() && last_play_item_ == session_.document().item()) {
                play(&last_play_, "replay");
            } else {
                say("nothing to replay: F9 plays the level");
            }
            break;
        case Command::Search:
            start_search();
            break;
        case Command::Cancel:
            if (search_.running()) {
                search_.stop();
                say("search stopped");
            } else if (floating_) {
                floating_ = false;
            } else {
                marking_ = false;
                session_.clear_selection();
            }
            break;
        case Command::Mark:
            marking_ = !marking_;
            if (marking_) {
                corner_column_ = session_.cursor_column();
                corner_row_ = session_.cursor_row();
                select_to_cursor();
                say("selecting: move the cursor to the other corner, M ends");
            }
            break;
        case Command::Copy:
        case Command::Cut:
        case Command::Fill:
        case Command::Flip: {
            const bool done = command == Command::Copy   ? session_.copy_selection()
                              : command == Command::Cut  ? session_.cut_selection()
                              : command == Command::Fill ? session_.fill_selection()
                                                         : session_.flip_selection();
            if (!done) {
                say("no selection: drag with the middle button, or M at two corners");
                break;
            }
            if (command == Command::Copy) {
                say("copied: Ctrl+V pastes");
            } else {
                after_change();
                if (const std::string why = session_.take_refusal(); !why.empty()) say(why);
            }
            break;
        }
        case Command::Paste:
            if (session_.clipboard().columns == 0) {
                say("nothing copied: Ctrl+C copies the selection");
                break;
            }
            floating_ = true;
            marking_ = false;
            float_column_ = session_.cursor_column();
            float_row_ = session_.cursor_row();
            say("pasting: a click or Space puts the block down, Esc drops it");
            break;
        case Command::ShowRoute:
            if (route_item_ == session_.document().item()) {
                play(&route_, "route", RouteEnd::Holds);
            } else {
                say("no route for this level yet: F5 searches one");
            }
            break;
        case Command::Restore:
            restore();
            break;
        case Command::PackView:
            open_pack_view();
            break;
        case Command::Recent:
            show_recent();
            break;
        case Command::Grid:
            grid_ = !grid_;
            break;
        case Command::Help: {
            std::vector<std::string> lines = {"zabrik-edit: the keys"};
            for (std::string& l : key_help_lines(kStatusColumns)) lines.push_back(std::move(l));
            show_sheet(lines);
            break;
        }
        case Command::Quit:
            return leave("F10");
    }
    return true;
}

bool EditorWindow::on_key(const std::string& key) {
    if (key.empty()) return true;
    dirty_ = true;
    if (entry_ != Entry::None) {
        on_entry_key(key);
        return true;
    }
    if (pack_view_) {
        on_pack_key(key);
        return true;
    }
    if (!sheet_.empty() && !recent_.empty()) {
        sheet_.clear();
        const std::size_t index = std::size_t(key[0] - '0');
        const bool digit = key[0] >= '0' && key[0] <= '9' && index < recent_.size();
        const bool stay = !digit || open_recent(index);
        recent_.clear();
        return stay;
    }
    if (!sheet_.empty()) {
        const bool more = key == " " || (key[0] == 0 && key[1] == char(kScanPgDn));
        if (more && sheet_top_ + kSheetRows < sheet_.size()) {
            sheet_top_ += kSheetRows;
        } else {
            sheet_.clear();
        }
        return true;
    }
    const Command command = command_of(key);
    // The question of a first F10 lasts until the next key.
    if (command != Command::Quit && command != Command::Recent) quit_armed_at_ = -1;
    return on_command(command);
}

std::string EditorWindow::run() {
    for (;;) {
        const float t0 = pf_.timer_seconds();
        while (auto m = pf_.poll_mouse()) on_mouse(*m);
        for (std::string key = pf_.poll_key(); !key.empty(); key = pf_.poll_key())
            if (!on_key(key)) return next_level_;
        follow_search();
        autosave();
        if (status_brief_ && (t0 - status_since_ >= kBriefSeconds || t0 < status_since_))
            say(verdict_, false);
        const std::size_t line =
            status_page(wrap_text(status_, kStatusColumns).size(), t0 - status_since_);
        if (line != status_shown_) {
            status_shown_ = line;
            dirty_ = true;
        }
        if (dirty_) draw();
        pf_.wait_since(t0, kFrameSeconds);
    }
}

}  // namespace zb::editor
