// zabrik: reads its options, makes the device that runs the game, and runs the start-up
// sequence. Every way out unwinds to here: a failure goes to the error trap, a closed window
// to the orderly exit. The text screen is the program's last output.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "game/game.h"
#include "game/platform/device.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/options.h"
#include "game/platform/sdl_device.h"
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

// The music program is looked for beside this one first.
std::string program_dir() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

std::unique_ptr<Device> make_device(const Options& o, Harness& harness, std::string& error) {
    if (o.headless) return std::make_unique<HeadlessDevice>(harness, o.clock_start.value_or(0));
    return make_sdl_device(o, harness, error);
}

}  // namespace

int main(int argc, char** argv) {
    ParsedOptions parsed = parse_options(argc, argv, std::cout, std::cerr);
    if (!parsed.run) return parsed.exit_status;
    Options& o = parsed.options;

    std::ofstream trace;
    if (!o.trace_path.empty()) {
        trace.open(o.trace_path, std::ios::binary);
        if (!trace) {
            std::cerr << "zabrik: cannot write trace " << o.trace_path << '\n';
            return 2;
        }
    }
    Harness harness;
    std::string error;
    if (!harness.open(o.harness, error)) {
        std::cerr << "zabrik: " << error << '\n';
        return 2;
    }
    std::unique_ptr<Device> device = make_device(o, harness, error);
    if (!device) {
        std::cerr << "zabrik: cannot open the window: " << error << '\n';
        return 1;
    }

    PlatformSetup setup;
    setup.trace = trace.is_open() ? &trace : nullptr;
    setup.program_dir = program_dir();
    setup.verbose = o.verbose;
    Platform pf(*device, setup);
    Game g(pf);

    int status = 0;
    try {
        run_game(g, o.verbose);
    } catch (const RunStopped& stop) {
        std::cerr << "zabrik: " << stop.reason << '\n';
        status = stop.exit_status;
    }
    harness.finish(pf);
    trace.flush();
    std::cout << pf.text_screen() << std::flush;
    return status;
}
