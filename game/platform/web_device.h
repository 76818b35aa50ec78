// The page's device: the picture on the page's canvas, the browser's keyboard and gamepads,
// a clock from performance.now() that stops while the tab is hidden. Waits yield to the
// browser (Asyncify) until the next clock step, so the game's code runs as it does natively.
#pragma once

#include <memory>

#include "game/platform/device.h"
#include "game/platform/harness.h"
#include "game/platform/options.h"

namespace zb {

std::unique_ptr<Device> make_web_device(const Options& options, Harness& harness);

}  // namespace zb
