// The harness's per-frame record of play and hop frames.
#pragma once

#include <string_view>

#include "game/game.h"

namespace zb {

// Writes the play variables of this moment, when a trace is being written.
void trace_play_frame(Game& g, std::string_view phase);

}  // namespace zb
