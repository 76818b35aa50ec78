// The playfield frame around every level: walls, floor and ceiling.
#pragma once

#include "game/game.h"

namespace zb {

// Draws the frame and marks its cells Solid in the TileMap. The game draws it once for the
// whole run; the level tools draw it to show a level as the game does.
void draw_playfield_frame(Game& g);

}  // namespace zb
