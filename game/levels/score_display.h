// The score near the bottom left of the playfield, drawn by exclusive-or: drawing the same
// value twice removes it.
#pragma once

#include "game/game.h"

namespace zb {

// Top-left pixel of the units digit; each further digit sits kScoreDigitStep to the left.
constexpr int kScoreUnitsX = 55, kScoreY = 180, kScoreDigitStep = 7;

void draw_score(Game& g, float value);

}  // namespace zb
