/*
 * Keeps one level open for editing: brush strokes, block operations, undo and saving all go
 * through the one document_. An edit changes the document at once and then calls commit(), which
 * stores a full copy of the content in history_ and looks for level problems again. A stroke
 * commits only when it ends, so begin_stroke, stroke_to and end_stroke make one undo step. Undo
 * and redo move at_ through history_ and put that copy back. Saving writes a temporary file beside
 * the target and renames it into place.
 */
#include "editor/edit_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/regular_file.h"
#include "game/levels/tile_map.h"
#include "tools/levels/check_platform.h"

namespace zb::editor {

namespace {

// The order matters: the tiles come first, so a tile's place in the bar is its code, then the
// overlays, and last the brush that removes an overlay.
std::vector<Brush> make_tile_bar() {
    std::vector<Brush> bar;
    for (int code = 0; code < kTileCodes; ++code) bar.push_back({false, code, kNoOverlay});
    for (const OverlayRow& o : overlay_table()) bar.push_back({true, 0, char(o.byte)});
    bar.push_back({true, 0, kNoOverlay});
    return bar;
}

constexpr int kBackdropTile = 0;  // what a start looks like; a moved start leaves it

bool inside(int column, int row) {
    return column >= kFirstInteriorColumn && column <= kLastInteriorColumn &&
           row >= kFirstInteriorRow && row <= kLastInteriorRow;
}

// The tile that faces the other way: patrollers and pushers; any other tile is itself.
int mirrored(int code) {
    const TileRow* row = tile_row(code);
    if (!row) return code;
    TileEffect other = row->effect;
    if (other == TileEffect::PatrollerLeft)
        other = TileEffect::PatrollerRight;
    else if (other == TileEffect::PatrollerRight)
        other = TileEffect::PatrollerLeft;
    else if (other == TileEffect::RightPusher)
        other = TileEffect::LeftPusher;
    else if (other == TileEffect::LeftPusher)
        other = TileEffect::RightPusher;
    else
        return code;
    // Finds the first tile, by code, with the opposite effect. If there is none the tile stays as
    // it is, so a flip never loses a tile.
    for (int c = 0; c < kTileCodes; ++c)
        if (tile_row(c)->effect == other) return c;
    return code;
}

}  // namespace

std::span<const Brush> tile_bar() {
    // Built on first use and kept until the program ends, so the returned span stays valid.
    static const std::vector<Brush> bar = make_tile_bar();
    return bar;
}

EditSession::EditSession(LevelDocument document)
    : document_(std::move(document)),
      history_{document_.content()},
      saved_(document_.content()),
      checker_(std::make_unique<levels::CheckPlatform>()) {
    check();
}

// Defined here, where CheckPlatform is a complete type, as deleting checker_ needs.
EditSession::~EditSession() = default;

void EditSession::check() {
    problems_ = levels::find_level_problems(*checker_, document_.item());
}

void EditSession::commit() {
    // An edit that changed nothing adds no undo step and keeps what can be redone. This relies on
    // history_[at_] being the content after the last commit, undo or redo.
    if (document_.content() == history_[at_]) return;
    // Drops the states that were undone: with three states and at_ at 1, the third goes, the new
    // one takes its place and at_ becomes 2.
    history_.resize(at_ + 1);
    history_.push_back(document_.content());
    ++at_;
    check();
}

void EditSession::paint_cell(int column, int row) {
    if (!inside(column, row)) return;
    const Brush& b = tile_bar()[brush_];
    if (b.overlay) {
        document_.set_overlay(column, row, b.digit);
        return;
    }
    // A tile needs a character in the level's legend, and set_tile fails when none is left. The
    // reason waits in refusal_ until take_refusal() fetches and clears it.
    if (!document_.set_tile(column, row, b.tile)) {
        refusal_ = std::string("not painted: the legend has no character left for ") +
                   tile_row(b.tile)->name;
        return;
    }
    // The game starts at the last start it reads: painting one moves the level's start.
    if (tile_row(b.tile)->effect == TileEffect::Start) clear_other_starts(column, row);
}

void EditSession::clear_other_starts(int column, int row) {
    for (int c = kFirstInteriorColumn; c <= kLastInteriorColumn; ++c) {
        for (int r = kFirstInteriorRow; r <= kLastInteriorRow; ++r) {
            // A cell may hold a tile below 0, for which there is no row to look at, so that is
            // tested before tile_row() is used.
            if ((c != column || r != row) && document_.tile(c, r) >= 0 &&
                tile_row(document_.tile(c, r))->effect == TileEffect::Start)
                document_.set_tile(c, r, kBackdropTile);
        }
    }
}

std::string EditSession::take_refusal() {
    return std::exchange(refusal_, std::string());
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
    // Bresenham's line with dr negative; `error` decides whether the next step moves the column,
    // the row or both. From (2,2) to (5,3) dc is 3, dr is -1 and error starts at 2, which paints
    // (3,2), (4,3) and (5,3). The first cell was painted before. Cells outside the interior are
    // skipped by paint_cell, so a drag may leave the level and come back.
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
    // An overlay hides the tile for picking: the tile's brush is chosen only where the cell has no
    // overlay. If no brush matches, the present one stays.
    const char digit = document_.overlay(column, row);
    for (std::size_t i = 0; i < bar.size(); ++i) {
        const bool hit = digit != kNoOverlay
                             ? bar[i].overlay && bar[i].digit == digit
                             : !bar[i].overlay && bar[i].tile == document_.tile(column, row);
        if (hit) brush_ = int(i);
    }
}

void EditSession::set_brush(int index) {
    const int n = int(tile_bar().size());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: -1 gives the last brush and n gives the first.
    brush_ = ((index % n) + n) % n;
}

void EditSession::move_cursor(int columns, int rows) {
    cursor_column_ =
        std::clamp(cursor_column_ + columns, kFirstInteriorColumn, kLastInteriorColumn);
    cursor_row_ = std::clamp(cursor_row_ + rows, kFirstInteriorRow, kLastInteriorRow);
}

void EditSession::select(int column1, int row1, int column2, int row2) {
    auto column = [](int c) { return std::clamp(c, kFirstInteriorColumn, kLastInteriorColumn); };
    auto row = [](int r) { return std::clamp(r, kFirstInteriorRow, kLastInteriorRow); };
    // The corners may come in any order. Both are clamped, so a selection reaching outside is cut
    // to the interior and one wholly outside shrinks to cells at its edge; left never passes
    // right, nor top bottom.
    selection_ = CellRect{column(std::min(column1, column2)), row(std::min(row1, row2)),
                          column(std::max(column1, column2)), row(std::max(row1, row2))};
}

Block EditSession::block_of(const CellRect& s) const {
    Block b;
    b.columns = s.right - s.left + 1;
    b.rows = s.bottom - s.top + 1;
    for (int r = s.top; r <= s.bottom; ++r) {
        for (int c = s.left; c <= s.right; ++c) {
            // Cells are stored row by row, so column c of row r is at r * columns + c, as
            // flip_selection and paste expect.
            b.tiles.push_back(document_.tile(c, r));
            b.overlays.push_back(document_.overlay(c, r));
        }
    }
    return b;
}

bool EditSession::copy_selection() {
    if (!selection_) return false;
    clipboard_ = block_of(*selection_);
    return true;
}

bool EditSession::cut_selection() {
    // The copy must come first, since the loop below empties the cells it reads.
    if (!copy_selection()) return false;
    const CellRect& s = *selection_;
    for (int r = s.top; r <= s.bottom; ++r) {
        for (int c = s.left; c <= s.right; ++c) {
            document_.set_tile(c, r, kBackdropTile);
            document_.set_overlay(c, r, kNoOverlay);
        }
    }
    commit();
    return true;
}

bool EditSession::fill_selection() {
    if (!selection_) return false;
    const CellRect& s = *selection_;
    for (int r = s.top; r <= s.bottom; ++r)
        for (int c = s.left; c <= s.right; ++c) paint_cell(c, r);
    commit();
    return true;
}

bool EditSession::flip_selection() {
    if (!selection_) return false;
    const CellRect& s = *selection_;
    // Reads from a copy, because writing the left half in place would destroy what the right half
    // still needs.
    const Block b = block_of(s);
    for (int r = 0; r < b.rows; ++r) {
        for (int c = 0; c < b.columns; ++c) {
            // Takes the cell from the opposite column of the same row: with 4 columns, row 1 and
            // column 0 read index 4 + 3 = 7. The middle column of an odd width reads itself.
            const std::size_t from = std::size_t(r * b.columns + (b.columns - 1 - c));
            if (b.tiles[from] >= 0 &&
                !document_.set_tile(s.left + c, s.top + r, mirrored(b.tiles[from])))
                refusal_ = "not flipped everywhere: the legend has no character left";
            document_.set_overlay(s.left + c, s.top + r, b.overlays[from]);
        }
    }
    commit();
    return true;
}

bool EditSession::paste(int column, int row) {
    const Block& b = clipboard_;
    if (b.columns == 0) return false;
    // Column 0 means that no start was pasted. Other starts are cleared after the loop, so the
    // last one in the block wins over those in the level and earlier ones in the block.
    int last_start_column = 0, last_start_row = 0;
    for (int r = 0; r < b.rows; ++r) {
        for (int c = 0; c < b.columns; ++c) {
            const int at_column = column + c, at_row = row + r;
            // A block that hangs over the edge is clipped, not refused.
            if (!inside(at_column, at_row)) continue;
            const std::size_t i = std::size_t(r * b.columns + c);
            if (b.tiles[i] >= 0 && !document_.set_tile(at_column, at_row, b.tiles[i]))
                refusal_ = "not pasted everywhere: the legend has no character left";
            document_.set_overlay(at_column, at_row, b.overlays[i]);
            if (b.tiles[i] >= 0 && tile_row(b.tiles[i])->effect == TileEffect::Start) {
                last_start_column = at_column;
                last_start_row = at_row;
            }
        }
    }
    if (last_start_column) clear_other_starts(last_start_column, last_start_row);
    commit();
    return true;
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
    // No undo in the middle of a stroke: its cells are painted but not yet in history_, so
    // end_stroke would then commit on top of an older state.
    if (stroking_ || at_ == 0) return false;
    document_.set_content(history_[--at_]);
    check();
    return true;
}

bool EditSession::redo() {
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

void EditSession::restore(LevelDocument kept) {
    // The path is copied before the assignment below, which replaces the document it is read from.
    // The restored level is thus saved to the file this session had open.
    kept.set_path(document_.path());
    document_ = std::move(kept);
    // The file's content was read with another legend: nothing but a save matches it now.
    history_ = {document_.content()};
    at_ = 0;
    saved_ = LevelContent{};
    check();
}

bool EditSession::save(std::string& error) {
    if (!write_file(document_.path(), document_.text(), error)) return false;
    // Updated only after the write succeeded, so a failed save leaves the earlier saved state as
    // it was.
    saved_ = document_.content();
    return true;
}

bool EditSession::save_as(const std::string& path, std::string& error) {
    const std::string old = document_.path();
    document_.set_path(path);
    if (save(error)) return true;
    // A failed save must leave the session on its old file, or the next plain save would go to the
    // new path.
    document_.set_path(old);
    return false;
}

bool write_file(const std::string& path, const std::string& text, std::string& error) {
    // mkstemp opens only a file it has just made, never one planted under a guessed name.
    std::string temporary = path + ".XXXXXX";
    files::OwnedFd fd(mkstemp(temporary.data()));
    if (!fd) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // A new file gets the mode any new file gets, a file written over keeps its own.
    struct stat old {};
    mode_t mode = 0;
    if (stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask
        // of 022 gives 0666 & ~022 = 0644; without this the file would keep the 0600 of mkstemp.
        mode = umask(0);
        umask(mode);
        mode = 0666 & ~mode;
    }
    bool ok = fchmod(fd.get(), mode) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, and the message below is made from errno.
            if (n == 0) errno = EIO;
            ok = false;
        } else {
            done += std::size_t(n);
        }
    }
    // The data is forced to disk before the rename, so that a crash cannot leave the new name on a
    // file whose content was not yet written.
    ok = ok && fsync(fd.get()) == 0;
    // close stands first so that it runs even after a failure; its own failure counts too, as it
    // can report a late write error.
    ok = close(fd.release()) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    // The message is made before unlink, which may change errno.
    error = path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
}

}  // namespace zb::editor
