// The frame around a run of the game, for main(): options, the device they choose, and the
// end of the run (end screenshot, trace and record closed, the text screen on standard
// output, the exit status).
#pragma once

#include <functional>

#include "game/platform/data_files.h"
#include "game/platform/options.h"
#include "game/platform/platform.h"

namespace zb {

// The game itself. It returns when the program has ended (ProgramEnded caught). A
// QuitRequested or RunStopped that reaches run_zabrik ends the run as well; RunStopped must
// pass through the game's handlers untouched.
using GameBody = std::function<void(Platform&, const Options&)>;

// Returns the exit status: 0; 124 when the harness stopped the run; 2 for wrong options;
// 1 when one of `files` is missing, no window can be opened or a failure escaped the game.
int run_zabrik(int argc, const char* const* argv, const GameBody& game,
               const GameFiles& files = {});

}  // namespace zb
