// The editor without its window: the level, the chosen tile, the cell cursor, painting and
// picking, unlimited undo and redo, and the checker's verdict after every change.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/level_document.h"
#include "tools/levels/level_check.h"

namespace zb::levels {
class CheckPlatform;
}

namespace zb::editor {

// One entry of the tile bar: a tile code, or an overlay digit laid on the cell's tile
// (kNoOverlay takes the overlay away).
struct Brush {
    bool overlay;
    int tile;
    char digit;
};

// Every tile code in code order, then the overlay digits, then "no overlay".
std::span<const Brush> tile_bar();

// A rectangle of cells, its corners included, counted as the game counts cells.
struct CellRect {
    int left, top, right, bottom;
    bool contains(int column, int row) const {
        return column >= left && column <= right && row >= top && row <= bottom;
    }
};

// Copied cells: the tile code and the overlay of each, row by row from the top.
struct Block {
    int columns = 0, rows = 0;
    std::vector<int> tiles;
    std::vector<char> overlays;
};

class EditSession {
  public:
    explicit EditSession(LevelDocument document);
    ~EditSession();

    const LevelDocument& document() const { return document_; }

    // A click paints one cell; a drag paints the line of cells the pointer crossed. A stroke
    // is one step of the history however many cells it paints.
    void begin_stroke(int column, int row);
    void stroke_to(int column, int row);
    void end_stroke();
    void paint(int column, int row);
    // Why the last stroke left cells unpainted ("" when it painted them all), once.
    std::string take_refusal();
    void pick(int column, int row);  // the cell's tile (or its overlay) becomes the brush

    int brush() const { return brush_; }  // index into tile_bar()
    void set_brush(int index);

    // The keyboard's cell cursor.
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }
    void move_cursor(int columns, int rows);

    // A selection of cells; corners in any order, kept inside the playfield.
    void select(int column1, int row1, int column2, int row2);
    void clear_selection() { selection_.reset(); }
    const std::optional<CellRect>& selection() const { return selection_; }
    // Each false, changing nothing, without a selection (paste: without a copy). Every change
    // is one step of the history.
    bool copy_selection();
    bool cut_selection();   // copies, then leaves backdrop without overlays
    bool fill_selection();  // the brush in every cell
    bool flip_selection();  // left to right, patrollers and pushers turned round
    const Block& clipboard() const { return clipboard_; }
    // The clipboard with its top-left cell at (column, row); what falls outside is dropped.
    bool paste(int column, int row);

    void set_title(const std::string& title);
    void set_comments(const std::vector<std::string>& comments);

    bool undo();  // false when nothing is left to undo
    bool redo();

    const std::vector<levels::LevelProblem>& problems() const { return problems_; }
    bool marked(int column, int row) const;  // named by a problem

    bool modified() const { return document_.content() != saved_; }
    // Work kept from an earlier run in place of the file's: unsaved, a history of its own.
    void restore(LevelDocument kept);
    // Writes the file (by way of a temporary file beside it, so a failed write loses
    // nothing); false with `error` when it cannot.
    bool save(std::string& error);
    bool save_as(const std::string& path, std::string& error);

  private:
    void commit();  // the content changed: a history step and a check
    void check();
    void paint_cell(int column, int row);
    void clear_other_starts(int column, int row);
    Block block_of(const CellRect& cells) const;

    LevelDocument document_;
    std::vector<LevelContent> history_;
    std::size_t at_ = 0;  // history_[at_] is the content shown
    LevelContent saved_;
    std::unique_ptr<levels::CheckPlatform> checker_;
    std::vector<levels::LevelProblem> problems_;
    int brush_ = 0;
    int cursor_column_ = 1, cursor_row_ = 1;
    bool stroking_ = false;
    std::string refusal_;
    std::optional<CellRect> selection_;
    Block clipboard_;
    int stroke_column_ = 0, stroke_row_ = 0;
};

// True when `path` could be written by way of a new temporary file beside it, renamed over
// it once complete, so a failed write loses nothing; the one writer of the editor's files.
bool write_file(const std::string& path, const std::string& text, std::string& error);

}  // namespace zb::editor
