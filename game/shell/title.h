// The title: the title line cut into its letters, which fall and bounce to rest on row 85.
#pragma once

#include "game/game.h"

namespace zb {

void run_title_sequence(Game& g);

}  // namespace zb
