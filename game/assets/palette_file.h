// The palette file "pal.stp": palette entries 1 to 252 as triplets of level + 100.
#pragma once

#include "game/game.h"

namespace zb {

// Sets palette entries 1 to 255; 253 to 255 repeat entry 252.
void load_palette_file(Game& g);

}  // namespace zb
