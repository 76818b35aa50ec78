/*
 * Runs the editor's window: it takes mouse and keyboard events, hands changes to the EditSession
 * and reports the outcome in a status line. run() is the loop; on_key sends a key to whichever
 * mode is open, and on_command carries out what the key table makes of it. After a change to the
 * level, after_change brings the checker's verdict up to date, and a say() that follows it
 * replaces that verdict on the status line. Plays and routes are stored with the level text they
 * belong to, and comparing that text with the current one decides whether they still apply.
 * Handlers set dirty_ to ask for a redraw at the end of the turn.
 */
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
#include "editor/window_layout.h"
#include "game/assets/image_bank.h"
#include "game/assets/palette_file.h"
#include "game/levels/level_builder.h"
#include "game/levels/playfield_frame.h"
#include "game/levels/tile_map.h"
#include "game/platform/keyboard.h"
#include "game/platform/scan_codes.h"

namespace zb::editor {

namespace {

using namespace layout;

constexpr float kFrameSeconds = 0.05f;  // wakes at every clock step
// The least time between two updates of the search's progress in the status line.
constexpr double kProgressSeconds = 0.5;

constexpr double kBriefSeconds = 3;  // then the verdict is back in the status line

// The palette index nearest to a colour, 6-bit levels.
int nearest_colour(const Platform& pf, int r, int g, int b) {
    // Compares squared distances: for red (63, 0, 0) an entry (60, 2, 1) scores 9 + 4 + 1 = 14.
    // Index 0 is left out of the search, and of equally near entries the lowest index wins.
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

}  // namespace

EditorWindow::EditorWindow(Platform& pf, EditSession& session, std::string pack, std::ostream& said)
    : pf_(pf), session_(session), pack_(std::move(pack)), said_(said), g_(pf) {
    // A close asks first, as F10 does.
    pf_.take_close_requests(true);
    // The palette has to be loaded and set before the colours below are looked up, since
    // nearest_colour reads the entries the platform holds at that moment.
    pf_.set_graphics_mode();
    pf_.clear_screen();
    load_tile_images(g_);
    load_palette_file(g_);
    pf_.set_palette(0, 0);
    bright_ = nearest_colour(pf_, 63, 63, 63);
    mark_ = nearest_colour(pf_, 63, 0, 0);
    chosen_ = nearest_colour(pf_, 63, 63, 0);
    dim_ = nearest_colour(pf_, 24, 24, 24);
    // Gives the first verdict. The greeting follows just for a level without problems, so that it
    // does not cover a list of them.
    after_change();
    // The verdict is back after the greeting.
    if (session_.problems().empty())
        say(file_name(session_.document().path()) + ": F1 shows the keys", true, true);
    autosaved_at_ = pf_.timer_seconds();
    // Work an earlier run could not save, where it differs from the file.
    std::string kept, file, why;
    // The offer is made when the kept text differs from the file's; a kept copy equal to the file
    // has nothing to take back.
    const std::string rescue = rescue_path(session_.document().path());
    if (files::read_regular_file(rescue, kept, why)) {
        files::read_regular_file(session_.document().path(), file, why);
        if (kept != file) {
            rescue_offered_ = true;
            say(file_name(rescue) + " holds changes that were never saved: R takes them back");
        }
    }
}

// With `brief`, run() puts the verdict back once kBriefSeconds have passed; other messages stay
// until something replaces them. Noting the time here also starts a long message again from its
// beginning.
void EditorWindow::say(const std::string& message, bool echo, bool brief) {
    status_ = message;
    status_brief_ = brief;
    status_since_ = pf_.timer_seconds();
    status_shown_ = 0;
    if (echo) said_ << "zabrik-edit: " << message << std::endl;
    dirty_ = true;
}

// Joins the problems into one line, such as "checker: 2 problems: a; b". A verdict equal to the
// last one is not announced again, so a run of edits that leaves the same problems does not repeat
// them. Call it after each change to the session's content.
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
        // The output stream gets one line per problem, so say() echoes the joined verdict just
        // when there are none; otherwise the problems would be written twice.
        for (const auto& p : problems) said_ << "zabrik-edit: checker: " << p.text << '\n';
        said_.flush();
        say(verdict, problems.empty());
    }
    dirty_ = true;
}

// The corner stays where the selection began while the cursor moves; select() takes the two in any
// order.
void EditorWindow::select_to_cursor() {
    session_.select(corner_column_, corner_row_, session_.cursor_column(), session_.cursor_row());
}

// A sheet counts as open while sheet_ has lines: the mouse is then ignored and on_key turns pages
// or closes it.
void EditorWindow::show_sheet(std::vector<std::string> lines) {
    sheet_ = std::move(lines);
    sheet_top_ = 0;
    dirty_ = true;
}

// Works on with the index the session reports, not the one asked for, as BrushBefore at the first
// tile asks for -1. The bar scrolls just far enough to show the brush: with 20 slots from 0,
// choosing 25 moves the top to 6, so that 25 is in the last slot.
void EditorWindow::set_brush(int index) {
    session_.set_brush(index);
    const int b = session_.brush();
    if (b < bar_top_) bar_top_ = b;
    if (b >= bar_top_ + kBarSlots) bar_top_ = b - kBarSlots + 1;
    say(brush_name(b), true, true);
}

// The overlay flag must be looked at first, since `tile` is the code to look up just for brushes
// that are not overlays.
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
    // An open sheet or text entry takes the whole window, so no click behind it can alter the
    // level.
    if (!sheet_.empty() || entry_ != Entry::None) return;
    const bool in_playfield = on_picture && column >= kFirstInteriorColumn &&
                              column <= kLastInteriorColumn && row >= kFirstInteriorRow &&
                              row <= kLastInteriorRow;
    // Outside the playfield the block stays at the last cell it had there. This runs before the
    // press is handled, so a click puts the block down at the cell clicked.
    if (floating_ && in_playfield) {
        float_column_ = column;
        float_row_ = row;
    }
    // Each row of cells in the bar is one slot, counted from bar_top_; -1 stands for no tile under
    // the pointer. The name is said when the slot changes, not at every small movement within it.
    const int hovered = on_bar && bar_top_ + row < int(tile_bar().size()) ? bar_top_ + row : -1;
    if (hovered != hovered_) {
        hovered_ = hovered;
        if (hovered >= 0) say(brush_name(hovered), false, true);
    }
    switch (e.kind) {
        case MouseEvent::Kind::Press:
            // A click, like a key, withdraws the question a first F10 asked.
            quit_armed_at_ = -1;
            if (!on_picture) break;
            // While a block floats, no press may paint, pick or select: a left click in the
            // playfield puts the block down and the rest are ignored.
            if (floating_) {
                if (e.button == MouseButton::Left && in_playfield) {
                    floating_ = false;
                    session_.paste(float_column_, float_row_);
                    after_change();
                    say("pasted: Ctrl+Z takes it back");
                }
                break;
            }
            // The pressed cell becomes the fixed corner, and the selection starts as that single
            // cell.
            if (e.button == MouseButton::Middle && in_playfield) {
                middle_down_ = true;
                corner_column_ = column;
                corner_row_ = row;
                session_.select(column, row, column, row);
            } else if (e.button == MouseButton::Left) {
                if (on_bar) {
                    if (bar_top_ + row < int(tile_bar().size())) set_brush(bar_top_ + row);
                } else {
                    // Remembers that a stroke is open, so that moves extend it and the release
                    // closes it.
                    left_down_ = true;
                    session_.begin_stroke(column, row);
                }
            } else if (e.button == MouseButton::Right && !on_bar) {
                session_.pick(column, row);
                // The session has already taken the brush; setting it again scrolls the bar to it
                // and says its name.
                set_brush(session_.brush());
            }
            break;
        case MouseEvent::Kind::Move:
            // Leaving the picture or crossing the bar does not end the stroke. It goes on from the
            // next move over the cells.
            if (left_down_ && on_picture && !on_bar) session_.stroke_to(column, row);
            if (middle_down_ && in_playfield)
                session_.select(corner_column_, corner_row_, column, row);
            break;
        case MouseEvent::Kind::Release:
            if (e.button == MouseButton::Middle) middle_down_ = false;
            // The position is not asked for here, so a release outside the picture still ends the
            // stroke. The flag keeps out the release of a click that chose a tile or put down a
            // block, where no stroke was begun.
            if (e.button == MouseButton::Left && left_down_) {
                left_down_ = false;
                session_.end_stroke();
                after_change();
                // Comes after after_change(), so the reason for unpainted cells is what the status
                // line shows, not the verdict.
                if (const std::string why = session_.take_refusal(); !why.empty()) say(why);
            }
            break;
        case MouseEvent::Kind::Wheel:
            // A positive wheel value moves to a lower index, towards the start of the bar.
            set_brush(session_.brush() - e.wheel);
            break;
    }
    dirty_ = true;
}

// The entry is closed before its text is used, so that a handler called from here may open
// another. A new file name or pack name leaves by its own return, without after_change().
void EditorWindow::finish_entry() {
    const Entry entry = entry_;
    entry_ = Entry::None;
    if (entry == Entry::Title) {
        session_.set_title(entry_text_);
    } else if (entry == Entry::Comment) {
        // The line being typed lives in entry_text_ and has to be put back first. Empty lines are
        // dropped: "a", "", "b" becomes "a", "b".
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

// Expects a key that is not empty, which on_key ensures. A first character 0 means that a scan
// code follows.
void EditorWindow::on_entry_key(const std::string& key) {
    const char c = key[0];
    if (c == 0) {
        if (entry_ == Entry::Comment && (key[1] == char(kScanUp) || key[1] == char(kScanDown))) {
            // Keeps what was typed on this line before entry_text_ is loaded with another.
            entry_comments_[entry_line_] = entry_text_;
            if (key[1] == char(kScanUp) && entry_line_ > 0) --entry_line_;
            const bool last = entry_line_ + 1 == entry_comments_.size();
            // Down on the last line adds a new one just when the last has text, so pressing it
            // repeatedly does not pile up blank lines.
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
        // Changing the name takes back a pending confirmation, which was for the name as it stood
        // before.
        entry_confirm_ = false;
    } else if (c >= 32 && c < 127) {
        // Takes printable ASCII, codes 32 to 126; other characters are ignored.
        entry_text_ += c;
        entry_confirm_ = false;
    }
    dirty_ = true;
}

// A level with problems is not searched; the refusal repeats the checker's verdict as the reason.
void EditorWindow::start_search() {
    if (!session_.problems().empty()) {
        say("no search: " + verdict_);
        return;
    }
    search_.start(session_.document().item());
    search_said_ = 0;
    say("searching a route...");
}

// Called once in each turn of run(). A finished search is taken and reported; a running one just
// updates its progress.
void EditorWindow::follow_search() {
    if (auto result = search_.take()) {
        if (!result->failure.empty()) {
            say("the search failed: " + result->failure);
        } else if (!result->answer.found()) {
            say(result->answer.text() + (result->from_before ? " (level unchanged)" : ""));
        } else {
            // The route is kept with the level text it solves, since the level may have been
            // edited during the search. F6 compares that text, so a route found before a change
            // works again once the change is undone.
            route_item_ = result->item;
            route_.clear();
            for (solver::Port p : result->answer.route()) route_.push_back(solver::port_value(p));
            const bool current = result->item == session_.document().item();
            say(result->answer.text() + (result->from_before ? " (level unchanged)" : "") +
                (current ? " - F6 replays the route" : " (before the last change)"));
        }
        return;
    }
    if (!search_.running()) return;
    const double now = pf_.timer_seconds();
    // The second test covers a clock that has gone back, which would otherwise hold the progress
    // up for a long time.
    if (now - search_said_ >= kProgressSeconds || now < search_said_) {
        search_said_ = now;
        const RouteSearch::Progress p = search_.progress();
        // Written straight to status_, so these frequent updates are not echoed to the output
        // stream. The rate is the frames played over the time taken, 500 in 0.25 s giving 2000;
        // the floor of a millisecond avoids dividing by zero at the start.
        status_ = "searching: " + std::to_string(p.states) + " states, " +
                  std::to_string(p.frames) + " frames, " +
                  std::to_string(std::size_t(p.played / std::max(p.seconds, 1e-3))) +
                  " a second - Esc stops";
        dirty_ = true;
    }
}

// Returns nothing when the play throws, after saying `refused` and the reason. Callers then just
// return.
std::optional<PlayResult> EditorWindow::play_here(const std::string& refused,
                                                  const PortRecord* route, RouteEnd end,
                                                  std::optional<std::pair<int, int>> from) {
    std::optional<PlayResult> outcome;
    std::string failure;
    // The exception is caught here so that the steps below bring the editor's screen back after a
    // failed play too.
    try {
        outcome = play_level(g_, session_.document().item(), route, end, from);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The editor's picture and palette again, whatever the play left.
    pf_.set_graphics_mode();
    load_palette_file(g_);
    pf_.set_palette(0, 0);
    if (!outcome) say(refused + ": " + failure);
    return outcome;
}

// Without a route the user plays; with one its recorded input is replayed. Just the problems
// marked unplayable prevent it, so a draft with other problems can still be tried.
void EditorWindow::play(const PortRecord* route, const char* what, RouteEnd end) {
    for (const auto& p : session_.problems()) {
        if (p.unplayable) {
            say(std::string("no ") + what + ": " + p.text);
            return;
        }
    }
    const std::string item = session_.document().item();
    const std::optional<PlayResult> played = play_here(std::string("no ") + what, route, end);
    if (!played) return;
    const PlayResult& outcome = *played;
    // A replay leaves the last play alone. This matters because `route` may point at last_play_
    // itself, and its record must stay the user's own play.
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
    // Starting inside a solid cell is refused. The tile is looked up through its row, which may be
    // null.
    const TileRow* tile = tile_row(session_.document().tile(column, row));
    if (tile && tile->kind == CellKind::Solid) {
        say("no play from the cursor: its cell is solid");
        return;
    }
    // No start is needed; a level the game cannot build fails below, and says so.
    const std::optional<PlayResult> outcome =
        play_here("no play from the cursor", nullptr, RouteEnd::Stops, std::make_pair(column, row));
    if (!outcome) return;
    say(std::string("play from the cursor: ") +
        (outcome->completed ? "completed in " : "ended after ") + std::to_string(outcome->frames) +
        " frames (a try, never a proof)");
}

void EditorWindow::keep_play() {
    // The play must have been made on the level as it is now; any edit since then, unless undone,
    // makes the texts differ.
    if (!last_play_proves_ || last_play_item_ != session_.document().item()) {
        say("no play to keep: complete the level in F9, without a restart");
        return;
    }
    // Goes to the same place as a route found by the search, so F6 replays it too, and a later
    // successful search replaces it.
    route_ = last_play_;
    route_item_ = last_play_item_;
    say("this play is the level's proof: Ctrl+P puts the level into " + file_name(pack_));
}

// Returns false when run() is to end; of the commands here just Quit can do that, through leave().
bool EditorWindow::on_command(Command command) {
    switch (command) {
        case Command::None:
            break;
        case Command::SelectUp:
        case Command::SelectDown:
        case Command::SelectLeft:
        case Command::SelectRight:
            // Shift's first move starts a selection at the cursor, as M does.
            if (!marking_ && !floating_) {
                // shift_marking_ tells this selection from one begun with M, which plain arrows go
                // on extending. The corner is taken before the cursor moves, so the starting cell
                // is part of the selection.
                marking_ = shift_marking_ = true;
                corner_column_ = session_.cursor_column();
                corner_row_ = session_.cursor_row();
            }
            [[fallthrough]];
        case Command::CursorUp:
        case Command::CursorDown:
        case Command::CursorLeft:
        case Command::CursorRight: {
            const bool left = command == Command::CursorLeft || command == Command::SelectLeft;
            const bool right = command == Command::CursorRight || command == Command::SelectRight;
            const bool up = command == Command::CursorUp || command == Command::SelectUp;
            const bool down = command == Command::CursorDown || command == Command::SelectDown;
            // A move without Shift ends what Shift selected; the selection stays.
            if (shift_marking_ && (left || right || up || down) &&
                (command == Command::CursorUp || command == Command::CursorDown ||
                 command == Command::CursorLeft || command == Command::CursorRight))
                marking_ = shift_marking_ = false;
            session_.move_cursor(left ? -1 : right ? 1 : 0, up ? -1 : down ? 1 : 0);
            if (marking_) select_to_cursor();
            // A floating block takes its place from the cursor after the move, as the session
            // reports it.
            if (floating_) {
                float_column_ = session_.cursor_column();
                float_row_ = session_.cursor_row();
            }
            break;
        }
        case Command::Paint:
            // Space puts a floating block down instead of painting with the brush.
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
            // With nothing left to undo the content is unchanged, so no new verdict is needed.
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
            // A confirmation left from an earlier entry must not hold for a new name.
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
            // A level without comments gets one blank line to type in, so that index 0 exists
            // below.
            if (entry_comments_.empty()) entry_comments_.emplace_back();
            entry_line_ = 0;
            entry_text_ = entry_comments_[0];
            break;
        case Command::Problems: {
            // Each problem is wrapped two columns short, which leaves room to indent its
            // continuation lines under the text after "- ".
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
            // Recorded input fits just the level it was played on; after an edit the same keys
            // would lead elsewhere.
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
            // One Esc does one thing, in this order: stop the search, drop the floating block,
            // clear the selection. With a search running and a block floating it takes two to drop
            // the block.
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
            // A selection taken over by M is no longer Shift's, so plain arrows do not end it.
            shift_marking_ = false;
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
            // Copying leaves the level as it was, so it needs neither a new verdict nor a look for
            // refused cells.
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
            // Marking ends here, or moving the block with the arrows would stretch the selection
            // as well.
            marking_ = false;
            float_column_ = session_.cursor_column();
            float_row_ = session_.cursor_row();
            say("pasting: a click or Space puts the block down, Esc drops it");
            break;
        case Command::ShowRoute:
            // The stored text must equal the current level, whether the route came from the search
            // or from a play kept with K.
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
            // No redraw is asked for here, as on_key has set dirty_ before any command runs.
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

// The modes are asked in a fixed order: text entry, pack view, list of recent levels, other
// sheets, then the commands. A mode that is open takes the key, so a letter typed into a title
// never runs a command.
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
    // recent_ being filled is what tells the list of recent levels from an ordinary sheet. Any key
    // closes it, and a digit with an entry behind it opens that level.
    if (!sheet_.empty() && !recent_.empty()) {
        sheet_.clear();
        const std::size_t index = std::size_t(key[0] - '0');
        const bool digit = key[0] >= '0' && key[0] <= '9' && index < recent_.size();
        // open_recent gets an index into recent_, so the list is cleared after the call. Its
        // result decides whether run() goes on.
        const bool stay = !digit || open_recent(index);
        recent_.clear();
        return stay;
    }
    if (!sheet_.empty()) {
        const bool more = key == " " || (key[0] == 0 && key[1] == char(kScanPgDn));
        // Space and PgDn turn the page while lines remain below; on the last page they close the
        // sheet as other keys do.
        if (more && sheet_top_ + kSheetRows < sheet_.size()) {
            sheet_top_ += kSheetRows;
        } else {
            sheet_.clear();
        }
        return true;
    }
    const Keyboard& k = pf_.keyboard();
    // The buffered key does not tell its modifiers, so Shift and Alt are read as they are held
    // now.
    const Command command =
        command_of(key, uint8_t((k.shift_held() ? kShift : 0) | (k.alt_held() ? kAlt : 0)));
    // The question of a first F10 lasts until the next key.
    if (command != Command::Quit && command != Command::Recent) quit_armed_at_ = -1;
    return on_command(command);
}

// Returns next_level_ when a key ends the loop and an empty string when closing the window does.
std::string EditorWindow::run() {
    for (;;) {
        // Taken before the work of the turn, so the wait at the end makes up the rest of the 0.05
        // s instead of adding to it.
        const float t0 = pf_.timer_seconds();
        while (auto m = pf_.poll_mouse()) on_mouse(*m);
        // Empties the queue of keys before drawing, so several waiting keys cost one redraw.
        for (std::string key = pf_.poll_key(); !key.empty(); key = pf_.poll_key())
            if (!on_key(key)) return next_level_;
        if (pf_.take_close_request() && !leave("closing the window")) return "";
        pf_.set_title(file_name(session_.document().path()) + (session_.modified() ? "*" : "") +
                      " - " + kEditorName);
        follow_search();
        autosave();
        // Goes back to the verdict without echoing it, since after_change has already written it
        // out.
        if (status_brief_ && (t0 - status_since_ >= kBriefSeconds || t0 < status_since_))
            say(verdict_, false);
        const std::size_t line =
            status_page(wrap_text(status_, kStatusColumns).size(), t0 - status_since_);
        // A message too long for the status area is shown part by part as it ages; a redraw is
        // asked for just when the part changes.
        if (line != status_shown_) {
            status_shown_ = line;
            dirty_ = true;
        }
        if (dirty_) draw();
        pf_.wait_since(t0, kFrameSeconds);
    }
}

}  // namespace zb::editor
