// Every frame of play, the restart hop's included, lasts until the clock's next step.
#pragma once

namespace zb {

constexpr float kFrameDelay = 0.01f;

}  // namespace zb
