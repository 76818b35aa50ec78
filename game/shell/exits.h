// The program's two ways out: the orderly exit and the error trap. Both leave the text screen
// showing one line, stop the music when it was wanted, and end the program by throwing
// ProgramEnded, which only main() catches.
#pragma once

#include "game/game.h"

namespace zb {

// Unwinds to main(); the program then ends with exit status 0. Deliberately not derived from
// std::exception so that no handler for failures can swallow it.
struct ProgramEnded {};

// close_files = the full entry, used while the level file is still open.
[[noreturn]] void leave_to_dos(Game& g, bool close_files);

// Reached from main() when a RunTimeFailure has unwound to it.
[[noreturn]] void error_trap(Game& g);

}  // namespace zb
