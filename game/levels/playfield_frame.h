// The playfield frame around every level: walls, floor and ceiling.
#pragma once

#include "game/game.h"

namespace zb {

// Draws the frame and marks its cells Solid in the TileMap. The game draws it once for the
// whole run; the level tools draw it to show a level as the game does.
void draw_playfield_frame(Game& g);

// The state every run of levels starts from: the frame drawn, no score, no level built yet,
// and palette entry 2 at the colour the fade of a dimmed level starts from.
void start_level_run(Game& g);

}  // namespace zb
