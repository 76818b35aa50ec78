// Horizontal motion of the player figure.
#pragma once

#include "game/game.h"

namespace zb {

void walk_right(Game& g);
void walk_left(Game& g);
// Moves the figure 5 pixels by recoil_dir, with no wall test.
void push_back(Game& g);

}  // namespace zb
