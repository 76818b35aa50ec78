/*
 * Paints the editor's screen: the level with its marks, the tile bar and the status line, or in
 * their place a text sheet or the pack's list. draw is the entry and rebuilds the whole picture
 * each time, so the order of its calls decides what covers what. The status line is printed first,
 * cut out into status_strip_ and put back at the very end, since the level is painted over the
 * place where it was printed. The other methods rely on the screen that draw has prepared.
 */
#include "editor/editor_window.h"

#include <algorithm>

#include "editor/status_text.h"
#include "editor/window_layout.h"
#include "game/assets/image_bank.h"
#include "game/levels/level_builder.h"
#include "game/levels/playfield_frame.h"
#include "game/levels/tile_map.h"

namespace zb::editor {

using namespace layout;

// Leaves the line in status_strip_ and not on the screen; it must run after the screen is cleared
// and before the level is drawn.
void EditorWindow::draw_status() {
    std::string line;
    if (entry_ == Entry::None) {
        const auto lines = wrap_text(status_, kStatusColumns);
        // The line is limited to the last one, as the message may have changed since status_shown_
        // was set; wrap_text gives at least one line, so the subtraction holds.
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
        // The mark ~ stands for what was cut off and takes one column itself, hence the + 1.
        if (line.size() > room) line = "~" + line.substr(line.size() - room + 1);
        line = prompt.substr(0, kStatusColumns - room) + line;
    }
    // The text grid's last row scrolls the screen when printed on: the line is printed a
    // row higher and moved down.
    constexpr int kRow = kStatusY / 8;  // row above the last, counted from 1
    pf_.set_text_colour(float(bright_));
    pf_.set_text_position(kRow, 1);
    pf_.print_text(line);
    // Rows count from 1 and are 8 pixels high, so row kRow begins at (kRow - 1) * 8, which is
    // kStatusY - 8.
    const float top = float(kStatusY - 8);
    pf_.capture_image(0, top, kScreenWidth - 1, top + 7, status_strip_);
    // Wiped after the capture, so that the text does not show through the level.
    pf_.fill_box(0, top, kScreenWidth - 1, top + 7, 0);
}

// Marks what the game draws as backdrop but is more: the start, where the figure enters,
// and a boost.
void EditorWindow::draw_marker(int tile, float x, float y, bool in_bar) {
    const TileRow* row = tile_row(tile);
    // A value without a row in the table gets no mark.
    if (!row) return;
    // The bar's two patrollers look alike: an arrow tells their directions apart.
    if (in_bar &&
        (row->effect == TileEffect::PatrollerLeft || row->effect == TileEffect::PatrollerRight)) {
        // The shaft runs from x + 3 to x + 13 for both; tip and back put the head at its left end
        // (3 and 6) or its right end (13 and 10).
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

// Needs an index inside tile_bar() and, for a tile brush, a tile that tile_row knows.
void EditorWindow::draw_brush(int index, float x, float y) {
    const Brush& b = tile_bar()[index];
    // A raised image in the bar's first slot would leave the screen: it is shown lower.
    auto put = [&](const TileImage& image) {
        // A negative dy raises an image: in the slot at y 0, a dy of -4 would give -4 and is held
        // at 0.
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
    // An overlay digit without a row of its own is shown as a cross.
    pf_.draw_line(x + 3, y + 3, x + 12, y + 12, float(mark_));  // no overlay
    pf_.draw_line(x + 12, y + 3, x + 3, y + 12, float(mark_));
}

void EditorWindow::draw_tile_bar() {
    // Clears the bar's whole area first, which also cuts off whatever the level drew into it.
    pf_.fill_box(kBarX, 0, kScreenWidth - 1, kStatusY - 1, 0);
    for (int slot = 0; slot < kBarSlots; ++slot) {
        const int index = bar_top_ + slot;
        // The list can end before the slots do.
        if (index >= int(tile_bar().size())) break;
        const float y = float(slot * kCell);
        draw_brush(index, kBarImageX, y);
        if (index == session_.brush())
            pf_.draw_box(kBarX, y, kScreenWidth - 1, y + kCell - 1, float(bright_));
    }
    // More tiles above or below: a notch at that end of the bar.
    const float mid = kBarX + kCell / 2.0f, bottom = kStatusY - 1;
    // The lines get narrower towards the top edge, so the notch points up; the one below is its
    // mirror image.
    if (bar_top_ > 0) pf_.draw_line(mid - 3, 3, mid + 3, 3, float(chosen_));
    if (bar_top_ > 0) pf_.draw_line(mid - 2, 2, mid + 2, 2, float(chosen_));
    if (bar_top_ > 0) pf_.draw_line(mid, 0, mid, 1, float(chosen_));
    // Goes away as soon as the last tile is in view, when bar_top_ is the list's size less
    // kBarSlots.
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
    // Starts one past the first column, so lines run between cells and not along the outer edge;
    // the rows do the same.
    for (int c = kFirstInteriorColumn + 1; c <= kLastInteriorColumn; ++c)
        pf_.draw_line(float(c * kCell), top, float(c * kCell), bottom, float(dim_));
    for (int r = kFirstInteriorRow + 1; r <= kLastInteriorRow; ++r)
        pf_.draw_line(left, float(r * kCell), right, float(r * kCell), float(dim_));
}

void EditorWindow::draw_sheet() {
    pf_.clear_screen();
    pf_.set_text_colour(float(bright_));
    // Stops at the sheet's end, so a short last page leaves the rows below it blank.
    for (int r = 0; r < kSheetRows && sheet_top_ + r < sheet_.size(); ++r) {
        pf_.set_text_position(r + 1, 1);
        pf_.print_text(sheet_[sheet_top_ + r].substr(0, kStatusColumns));
    }
    // Tells whether lines remain below this page, and with that which hint is right.
    const bool more = sheet_top_ + kSheetRows < sheet_.size();
    pf_.set_text_position(kSheetRows + 1, 1);
    pf_.print_text(more ? "Space: more; another key: back" : "any key: back");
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
    // Scrolls just far enough to put the chosen level on the last row: with 20 rows and pack_at_
    // 25, first is 6 and levels 6 to 25 are shown, counted from 0.
    const std::size_t first = pack_at_ < rows ? 0 : pack_at_ - rows + 1;
    for (std::size_t i = first; i < levels.size() && i < first + rows; ++i) {
        std::string line =
            (i == pack_at_ ? "> " : "  ") + std::to_string(i + 1) + " " + levels[i].name;
        // pack_titles_ is indexed like levels and must be as long.
        if (!pack_titles_[i].empty()) line += ": " + pack_titles_[i];
        pf_.set_text_position(float(i - first + 3), 1);
        pf_.print_text(line.substr(0, kStatusColumns));
    }
    pf_.set_text_position(kSheetRows + 1, 1);
    std::string hint = pack_remove_armed_ ? "Del again removes it; another key keeps it"
                                          : "Alt+Up Alt+Down move, Del removes, N renames";
    // While a name is typed, the entry takes the place of either hint.
    if (entry_ == Entry::PackName) {
        hint = "name: " + entry_text_ + "_";
        // As in the status line, the end of a long name stays in view behind a ~.
        if (hint.size() > kStatusColumns)
            hint = "~" + hint.substr(hint.size() - kStatusColumns + 1);
    }
    pf_.print_text(hint);
}

void EditorWindow::draw() {
    dirty_ = false;
    // The pack's list goes before a sheet, and a sheet before the level; each fills the screen by
    // itself.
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
    // The level comes from the document in memory, so unsaved changes are shown as well.
    g_.levels.level_line = session_.document().item() + "   ";
    try {
        build_level_cells(g_);
    } catch (const RunTimeFailure&) {
        // Over a list's capacity: the checker says so; the cells up to there are shown.
    }
    const LevelDocument& d = session_.document();
    // Marks come after the cells are built, or the images would cover them.
    for (int c = kFirstInteriorColumn; c <= kLastInteriorColumn; ++c)
        for (int r = kFirstInteriorRow; r <= kLastInteriorRow; ++r)
            draw_marker(d.tile(c, r), float(c * kCell), float(r * kCell));
    if (grid_) draw_grid();
    // Reaches one cell beyond the interior on each side, since the checker may name a cell of the
    // border too.
    for (int c = kFirstInteriorColumn - 1; c <= kLastInteriorColumn + 1; ++c) {
        for (int r = kFirstInteriorRow - 1; r <= kLastInteriorRow + 1; ++r) {
            if (!session_.marked(c, r)) continue;
            const float x = float(c * kCell), y = float(r * kCell);
            pf_.draw_box(x, y, x + kCell - 1, y + kCell - 1, float(mark_));
        }
    }
    // While a block floats, draw_block draws its own box in the same colour, so the selection's is
    // left out.
    if (const auto& sel = session_.selection(); sel && !floating_) {
        pf_.draw_box(float(sel->left * kCell), float(sel->top * kCell),
                     float(sel->right * kCell + kCell - 1), float(sel->bottom * kCell + kCell - 1),
                     float(chosen_));
    }
    if (floating_) draw_block();
    const float cx = float(session_.cursor_column() * kCell),
                cy = float(session_.cursor_row() * kCell);
    // Two pixels inside the cell, so that a mark or a selection around the same cell stays
    // visible.
    pf_.draw_box(cx + 2, cy + 2, cx + kCell - 3, cy + kCell - 3, float(bright_));
    draw_tile_bar();
    pf_.fill_box(0, kStatusY, kScreenWidth - 1, kScreenHeight - 1, 0);
    // Comes last, on the area just cleared, so nothing of the level can cover the status line.
    pf_.put_image(0, kStatusY, status_strip_);
}

// The pasted block where it would go, over the level.
void EditorWindow::draw_block() {
    const Block& b = session_.clipboard();
    // These grow to the last cell shown, for the box around the block.
    int right = float_column_, bottom = float_row_;
    for (int r = 0; r < b.rows; ++r) {
        for (int c = 0; c < b.columns; ++c) {
            const int column = float_column_ + c, row = float_row_ + r;
            // Cells past the interior's right or lower edge are skipped: a block three wide placed
            // at the last interior column shows one column.
            if (column > kLastInteriorColumn || row > kLastInteriorRow) continue;
            right = std::max(right, column);
            bottom = std::max(bottom, row);
            const float x = float(column * kCell), y = float(row * kCell);
            // Clears the level's picture under the block, so that the two do not mix.
            pf_.fill_box(x + 1, y + 1, x + kCell, y + kCell, 0);
            // The block is stored row by row: with 4 columns, row 1 and column 2 is entry 6.
            const std::size_t i = std::size_t(r * b.columns + c);
            if (const TileRow* tile = tile_row(b.tiles[i])) {
                for (int k = 0; k < tile->image_count; ++k)
                    put_bank_image(g_, tile->images[k].image, x, y + float(tile->images[k].dy));
                draw_marker(b.tiles[i], x, y);
            }
            // The overlay is drawn over the tile, and a value without a row draws nothing.
            if (const OverlayRow* o = overlay_row(b.overlays[i]))
                for (int k = 0; k < o->image_count; ++k)
                    put_bank_image(g_, o->images[k].image, x, y + float(o->images[k].dy));
        }
    }
    // Encloses the cells shown and not the full size of a block that was cut at the edge.
    pf_.draw_box(float(float_column_ * kCell), float(float_row_ * kCell),
                 float(right * kCell + kCell - 1), float(bottom * kCell + kCell - 1),
                 float(chosen_));
}

}  // namespace zb::editor
