/*
 * Holds the state of one level being edited and its history. Painting changes document_ at once,
 * but a history step is made only by commit(), which end_stroke(), set_title() and set_comments()
 * call; undo() and redo() move at_ along history_ and put that content back. Each new step or move
 * through the history runs the checker again, so problems_ describes the last committed or
 * restored content and not a stroke still under way.
 */
#include "editor/edit_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/levels/tile_map.h"
#include "tools/levels/check_platform.h"

namespace zb::editor {

namespace {

// The order matters: brush_ is an index into this list. Overlay entries carry tile 0 as a filler,
// so `overlay` must be tested before `tile` means anything.
std::vector<Brush> make_tile_bar() {
    std::vector<Brush> bar;
    for (int code = 0; code < kTileCodes; ++code) bar.push_back({false, code, kNoOverlay});
    for (const OverlayRow& o : overlay_table()) bar.push_back({true, 0, char(o.byte)});
    bar.push_back({true, 0, kNoOverlay});
    return bar;
}

bool inside(int column, int row) {
    return column >= kFirstInteriorColumn && column <= kLastInteriorColumn &&
           row >= kFirstInteriorRow && row <= kLastInteriorRow;
}

}  // namespace

std::span<const Brush> tile_bar() {
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const std::vector<Brush> bar = make_tile_bar();
    return bar;
}

// The members copy from document_, not from the parameter, which has been moved from by then.
// History starts with the opening content, so at_ = 0 is a valid index from the start.
EditSession::EditSession(LevelDocument document)
    : document_(std::move(document)),
      history_{document_.content()},
      saved_(document_.content()),
      checker_(std::make_unique<levels::CheckPlatform>()) {
    check();
}

// Defined here because the header only declares CheckPlatform, and unique_ptr needs the complete
// type to delete it.
EditSession::~EditSession() = default;

void EditSession::check() {
    problems_ = levels::find_level_problems(*checker_, document_.item());
}

void EditSession::commit() {
    // A stroke that changed nothing adds no step and leaves the redo steps alone.
    if (document_.content() == history_[at_]) return;
    // A new change after an undo drops the steps that could have been redone: with 5 entries and
    // at_ = 2, entries 3 and 4 go and the new one becomes entry 3.
    history_.resize(at_ + 1);
    history_.push_back(document_.content());
    ++at_;
    check();
}

void EditSession::paint_cell(int column, int row) {
    // Cells outside the interior are ignored here, so a stroke may leave the level and come back.
    if (!inside(column, row)) return;
    const Brush& b = tile_bar()[brush_];
    if (b.overlay) {
        document_.set_overlay(column, row, b.digit);
    } else {
        document_.set_tile(column, row, b.tile);
    }
}

void EditSession::begin_stroke(int column, int row) {
    stroking_ = true;
    stroke_column_ = column;
    stroke_row_ = row;
    paint_cell(column, row);
}

void EditSession::stroke_to(int column, int row) {
    if (!stroking_) return;
    // Every cell on the straight line from the last one, so a fast drag leaves no gaps.
    int c = stroke_column_, r = stroke_row_;
    // Bresenham's line, with `dr` kept negative so that one error term serves both axes. From
    // (1,1) to (4,2) the error starts at 3 - 1 = 2 and the cells painted are (2,1), (3,2) and
    // (4,2); begin_stroke() or the previous call has already dealt with the first cell.
    const int dc = std::abs(column - c), dr = -std::abs(row - r);
    const int sc = c < column ? 1 : -1, sr = r < row ? 1 : -1;
    int error = dc + dr;
    while (c != column || r != row) {
        const int e2 = 2 * error;
        if (e2 >= dr) {
            error += dr;
            c += sc;
        }
        if (e2 <= dc) {
            error += dc;
            r += sr;
        }
        paint_cell(c, r);
    }
    stroke_column_ = column;
    stroke_row_ = row;
}

void EditSession::end_stroke() {
    if (!stroking_) return;
    stroking_ = false;
    commit();
}

void EditSession::paint(int column, int row) {
    begin_stroke(column, row);
    end_stroke();
}

void EditSession::pick(int column, int row) {
    if (!inside(column, row)) return;
    const auto bar = tile_bar();
    const char digit = document_.overlay(column, row);
    for (std::size_t i = 0; i < bar.size(); ++i) {
        // An overlay takes precedence over the tile beneath it. When no entry matches, the brush
        // stays as it was.
        const bool hit = digit != kNoOverlay
                             ? bar[i].overlay && bar[i].digit == digit
                             : !bar[i].overlay && bar[i].tile == document_.tile(column, row);
        if (hit) brush_ = int(i);
    }
}

void EditSession::set_brush(int index) {
    const int n = int(tile_bar().size());
    // Wraps at both ends. In C++ -1 % n is -1, so adding n turns index -1 into n - 1, the last
    // entry.
    brush_ = ((index % n) + n) % n;
}

void EditSession::move_cursor(int columns, int rows) {
    cursor_column_ =
        std::clamp(cursor_column_ + columns, kFirstInteriorColumn, kLastInteriorColumn);
    cursor_row_ = std::clamp(cursor_row_ + rows, kFirstInteriorRow, kLastInteriorRow);
}

void EditSession::set_title(const std::string& title) {
    LevelContent c = document_.content();
    c.title = title;
    document_.set_content(c);
    commit();
}

void EditSession::set_comments(const std::vector<std::string>& comments) {
    LevelContent c = document_.content();
    c.comments = comments;
    document_.set_content(c);
    commit();
}

bool EditSession::undo() {
    // Refused during a stroke, because its cells are not in the history yet and restoring a step
    // would lose them.
    if (stroking_ || at_ == 0) return false;
    document_.set_content(history_[--at_]);
    check();
    return true;
}

bool EditSession::redo() {
    // Written as at_ + 1 because both sides are unsigned; size() - at_ style arithmetic is easier
    // to get wrong.
    if (stroking_ || at_ + 1 >= history_.size()) return false;
    document_.set_content(history_[++at_]);
    check();
    return true;
}

bool EditSession::marked(int column, int row) const {
    for (const auto& p : problems_)
        for (const auto& [c, r] : p.cells)
            if (c == column && r == row) return true;
    return false;
}

bool EditSession::save(std::string& error) {
    if (!write_file(document_.path(), document_.text(), error)) return false;
    // The history is kept, so undo works across a save. modified() compares contents, so undoing
    // back to the saved content counts as unmodified again.
    saved_ = document_.content();
    return true;
}

bool EditSession::save_as(const std::string& path, std::string& error) {
    const std::string old = document_.path();
    // save() writes to the document's own path, so the new path must be set first and put back if
    // the write fails.
    document_.set_path(path);
    if (save(error)) return true;
    document_.set_path(old);
    return false;
}

bool write_file(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".saving";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The data is forced to disk before the rename, so the final name does not come to stand for
    // content still in memory. `ok` stands last so that flushing is tried even after a short
    // write.
    ok = f && std::fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    error = path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
}

}  // namespace zb::editor
