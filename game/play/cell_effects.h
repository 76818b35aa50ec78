// What the figure's touch does to the cells under it.
#pragma once

#include "game/game.h"

namespace zb {

constexpr float kBootPoints = 5327;
constexpr float kBonusPoints = 9786;

// Calls touch_cell for every cell that the 16 x 16 box at (x, y) overlaps.
void touch_cells(Game& g, float x, float y);

void touch_cell(Game& g, int column, int row);

}  // namespace zb
