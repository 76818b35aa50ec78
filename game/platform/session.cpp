#include "game/platform/session.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "game/platform/device.h"
#include "game/platform/device_factory.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"

namespace zb {
namespace {

// Where `music` is looked for first: beside the running program.
std::string program_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

int run_zabrik(int argc, const char* const* argv, const GameBody& game) {
    ParsedOptions parsed = parse_options(argc, argv, std::cout, std::cerr);
    if (!parsed.run) return parsed.exit_status;
    const Options& options = parsed.options;

    std::ofstream trace_file;
    if (!options.trace_path.empty()) {
        trace_file.open(options.trace_path, std::ios::trunc);
        if (!trace_file) {
            std::cerr << "zabrik: cannot write trace " << options.trace_path << '\n';
            return 2;
        }
    }
    Harness harness;
    std::string error;
    if (!harness.open(options.harness, error)) {
        std::cerr << "zabrik: " << error << '\n';
        return 2;
    }
    std::unique_ptr<Device> device = make_device(options, harness, error);
    if (!device) {
        std::cerr << "zabrik: " << error << " (--headless runs without one)\n";
        return 1;
    }

    PlatformSetup setup;
    setup.trace = trace_file.is_open() ? &trace_file : nullptr;
    setup.program_dir = program_dir();
    setup.verbose = options.verbose;
    Platform platform(*device, setup);
    int status = 0;
    try {
        game(platform, options);
    } catch (const RunStopped& stop) {
        std::cerr << "zabrik: " << stop.reason << '\n';
        status = stop.exit_status;
    } catch (const QuitRequested&) {
    } catch (const std::exception& e) {
        std::cerr << "zabrik: " << e.what() << '\n';
        status = 1;
    }
    harness.finish(platform);
    trace_file.close();
    std::cout << platform.text_screen() << std::flush;
    return status;
}

}  // namespace zb
