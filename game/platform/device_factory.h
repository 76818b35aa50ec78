// The one place that decides which device runs the game.
#pragma once

#include <memory>
#include <string>

#include "game/platform/device.h"
#include "game/platform/harness.h"
#include "game/platform/options.h"

namespace zb {

// The headless device with --headless, else a window (in a browser, the page). nullptr with
// `error` when no window can be opened (no display); SDL is never touched in a headless run.
std::unique_ptr<Device> make_device(const Options& options, Harness& harness, std::string& error);

}  // namespace zb
