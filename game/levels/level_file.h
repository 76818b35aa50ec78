// The level file, open as file 1 during play: one item per level.
#pragma once

#include "game/game.h"

namespace zb {

constexpr int kLevelFile = 1;

// level_line = the next item of file 1 followed by three blanks.
void read_level_line(Game& g);

// The byte at position pos (from 1) of level_line; a position past its end is a failure.
int level_byte(const Game& g, float pos);

}  // namespace zb
