// Vertical motion of the player figure: support, falling, jumping, lift rides and the hop
// before a restart.
#pragma once

#include "game/game.h"

namespace zb {

// falling.cpp
void check_support(Game& g);
void fall_step(Game& g);

// jumping.cpp
void try_jump(Game& g);
void rise_step(Game& g);
void start_lift_ride(Game& g);

// restart_hop.cpp: runs frames of its own (traced as "hop") and returns with the figure
// erased.
void restart_hop(Game& g);

}  // namespace zb
