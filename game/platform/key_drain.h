// The game's way of emptying the keyboard buffer in every frame of a loop that steers by the
// port or by its own timing: a fixed number of polls, whatever they return.
#pragma once

#include "game/platform/platform.h"

namespace zb {

inline constexpr int kKeyDrainPolls = 10;

inline void drain_key_buffer(Platform& pf) {
    for (int i = 0; i < kKeyDrainPolls; ++i) pf.poll_key();
}

}  // namespace zb
