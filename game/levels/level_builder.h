// Sets up one level for play: the next item of the level file, or the current one again
// when a restart is pending.
#pragma once

#include "game/game.h"

namespace zb {

// Draws the level, fills the map and lists and puts the figure at its entry; false, with
// nothing done, when the level file has no level left (a pending restart is still served).
[[nodiscard]] bool build_level(Game& g);

// Clears and decodes the 170 interior cells of level_line into the screen, the TileMap and
// the object lists (counts, dim_mode and read_pos start at 0). Part of build_level; the
// level tools use it to see a level exactly as the game does.
void build_level_cells(Game& g);

}  // namespace zb
