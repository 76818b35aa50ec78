// zabrik: the start-up sequence inside the platform's run (options, device, the end of the
// run with the text screen as the last output). Every way out of the game unwinds to
// run_game: a failure goes to the error trap, a closed window to the orderly exit.
#include <iostream>

#include "game/file_names.h"
#include "game/game.h"
#include "game/platform/failure.h"
#include "game/platform/session.h"
#include "game/shell/exits.h"
#include "game/shell/startup.h"

namespace {

using namespace zb;

void report(bool verbose, const char* cause) {
    if (verbose) std::cerr << "zabrik: " << cause << '\n';
}

// A stop command that fails inside the trap still ends the program; it is not run again.
void take_error_trap(Game& g, bool verbose) {
    try {
        error_trap(g);
    } catch (const ProgramEnded&) {
    } catch (const std::exception& e) {
        report(verbose, e.what());
    }
}

void take_orderly_exit(Game& g, bool verbose) {
    try {
        leave_to_dos(g, true);
    } catch (const ProgramEnded&) {
    } catch (const std::exception& e) {
        report(verbose, e.what());
        take_error_trap(g, verbose);
    }
}

void run_game(Game& g, bool verbose) {
    try {
        run_start_up_sequence(g);
    } catch (const ProgramEnded&) {
    } catch (const QuitRequested&) {
        take_orderly_exit(g, verbose);
    } catch (const std::exception& e) {
        // RunTimeFailure, and anything else that fails (memory, a library): one trap for all.
        report(verbose, e.what());
        take_error_trap(g, verbose);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const GameFiles files = {{kPictureFile, kPaletteFile, kLevelsFile}, kSetupFile, kLevelsFile};
    return run_zabrik(
        argc, argv,
        [](Platform& pf, const Options& options) {
            Game g(pf);
            run_game(g, options.verbose);
        },
        files);
}
