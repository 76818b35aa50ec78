// The playfield frame around every level: walls, floor and ceiling.
#pragma once

#include <functional>

#include "game/game.h"

namespace zb {

// Draws the frame and marks its cells Solid in the TileMap. The game draws it once for the
// whole run; the level tools draw it to show a level as the game does.
void draw_playfield_frame(Game& g);

// The start of every run of levels, in the game's order: the screen cleared and palette entry
// 0 black; then `open_levels`, where the caller opens its level file as file 1 (and the game
// starts its music); then the frame drawn, no score, no level built yet, and palette entry 2
// at the colour the fade of a dimmed level starts from.
void start_level_run(Game& g, const std::function<void()>& open_levels);

}  // namespace zb
