// How play reads the TileMap and where the figure's 16 x 16 box lies in it.
#pragma once

#include "game/game.h"
#include "game/numeric.h"
#include "game/platform/failure.h"

namespace zb {

// cell_kind(column, row). An index outside the map's layers can only come from a figure that
// is already off the screen; it fails instead of reading past the map.
inline CellKind& cell_kind(Game& g, int column, int row) {
    if (column < 0 || column >= TileMap::kColumns || row < 0 || row >= TileMap::kRows) {
        fail("cell outside the tile map");
    }
    return g.levels.tile_map.cell_kind[column][row];
}

inline CellExtra& cell_extra(Game& g, int column, int row) {
    if (column < 0 || column >= TileMap::kColumns || row < 0 || row >= TileMap::kRows) {
        fail("cell outside the tile map");
    }
    return g.levels.tile_map.cell_extra[column][row];
}

// A cell that a falling figure lands on.
inline bool holds_figure(CellKind k) {
    return k == CellKind::Ledge || k == CellKind::Solid;
}

// Columns of the figure's left and right edges; the same column when player_x is on a
// cell boundary.
inline int left_column(const Game& g) {
    return cell_of(g.shell.player_x);
}
inline int right_column(const Game& g) {
    return cell_of(g.shell.player_x + 15.5f);
}

// Rows of the figure's top and bottom edges.
inline int top_row(const Game& g) {
    return cell_of(g.shell.player_y);
}
inline int bottom_row(const Game& g) {
    return cell_of(g.shell.player_y + 15.5f);
}

// Kind k in row r under either of the figure's columns.
inline bool either_column_is(Game& g, int row, CellKind k) {
    return cell_kind(g, left_column(g), row) == k || cell_kind(g, right_column(g), row) == k;
}

inline bool either_column_holds(Game& g, int row) {
    return holds_figure(cell_kind(g, left_column(g), row)) ||
           holds_figure(cell_kind(g, right_column(g), row));
}

// player_y on a whole row.
inline bool on_whole_row(const Game& g) {
    return static_cast<float>(cell_of(g.shell.player_y)) == g.shell.player_y / float(kCellSize);
}

}  // namespace zb
