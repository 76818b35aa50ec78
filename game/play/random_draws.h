// The two ways the level objects use the random generator.
#pragma once

#include "game/game.h"
#include "game/numeric.h"

namespace zb {

// True when INT(10 r) + 1 = 1, that is r < 0.1.
inline bool one_in_ten_chance(Game& g) {
    return int_floor(10 * g.pf.random_unit()) + 1 == 1;
}

// INT(n r) + 1 for a fresh draw r: 1..n.
inline float random_index(Game& g, float n) {
    return int_floor(n * g.pf.random_unit()) + 1;
}

}  // namespace zb
