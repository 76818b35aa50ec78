// The window device: the picture in an SDL window, the real keyboard and gamepads, a clock
// that follows real time (and stands while the game is paused). Waits sleep in
// SDL_WaitEventTimeout until the next clock step, so a waiting game costs no CPU; only the
// rows of the picture that changed are drawn and sent to the window.
#pragma once

#include <memory>
#include <string>

#include "game/platform/device.h"
#include "game/platform/harness.h"
#include "game/platform/options.h"

namespace zb {

// Opens the window; nullptr with `error` when there is no display or SDL fails.
std::unique_ptr<Device> make_sdl_device(const Options& options, Harness& harness,
                                        std::string& error);

}  // namespace zb
