// The harness's per-frame record of play and hop frames.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/game.h"

namespace zb {

// Writes the play variables of this moment, when a trace is being written, and tells the
// platform which phase runs; start_tick is the clock step in which the frame started.
void trace_play_frame(Game& g, std::string_view phase, int64_t start_tick);

}  // namespace zb
