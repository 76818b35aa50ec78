// The things of a level that act by themselves: patrollers, the boot sparkle, the exit,
// pushers and twinkles.
#pragma once

#include "game/game.h"

namespace zb {

void move_patrollers(Game& g);  // patrollers.cpp
void animate_sparkle(Game& g);  // sparkle.cpp
void open_exit(Game& g);        // exit.cpp
void run_pushers(Game& g);      // pushers.cpp
void twinkle_step(Game& g);     // twinkles.cpp

}  // namespace zb
