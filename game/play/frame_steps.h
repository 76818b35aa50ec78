// Two steps of every play frame that only change what is shown.
#pragma once

#include "game/game.h"

namespace zb {

// One step of palette entry 2 toward its dim or bright end (palette_fade.cpp).
void fade_colour2(Game& g);

// Moves shown_score at least half-way to score (score_roll_up.cpp).
void roll_up_score(Game& g);

}  // namespace zb
