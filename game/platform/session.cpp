#include "game/platform/session.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "common/data_path.h"
#include "game/platform/device.h"
#include "game/platform/device_factory.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/settings.h"

namespace zb {

int run_zabrik(int argc, const char* const* argv, const GameBody& game, const GameFiles& files) {
    ParsedOptions parsed = parse_options(argc, argv, std::cout, std::cerr);
    if (!parsed.run) return parsed.exit_status;
    // A window run starts from the player's settings, the options over them; a headless run
    // depends on nothing but its options.
    std::optional<SettingsFile> settings;
    std::ostringstream warnings;  // also for the window, where a player started from a menu sees
    if (!parsed.options.headless && !settings_path().empty()) {
        settings.emplace(settings_path(), "zabrik", warnings);
        settings->load(kDefaultSettings);
        Options base;
        read_settings(*settings, base);
        std::cerr << warnings.str();
        parsed = parse_options(argc, argv, std::cout, std::cerr, base);
    }
    const Options& options = parsed.options;

    // Before any window: a game without its files says what it looked for.
    PlatformSetup setup;
    const std::vector<std::string> folders = data_folders(options.data_dir);
    GameFiles wanted = files;
    if (!options.levels_path.empty()) std::erase(wanted.data, files.levels);
    std::string missing;
    if (!locate_game_files(wanted, folders, setup.file_paths, missing, std::cerr)) {
        std::cerr << "zabrik: " << missing;
        return 1;
    }
    // The music the game asks for is found the same way by the programs it runs.
    setenv(kDataPathVariable, joined_data_folders(folders).c_str(), 1);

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
    if (device->shows_trace()) trace_file << std::unitbuf;
    std::istringstream told(warnings.str());
    for (std::string line; std::getline(told, line);) device->tell_player(line);
    if (settings && !settings->readable()) {
        const std::string kept = "zabrik: what you change in the window will not be kept";
        std::cerr << kept << '\n';
        device->tell_player(kept);
    }

    setup.trace = trace_file.is_open() ? &trace_file : nullptr;
    setup.program_dir = executable_folder();  // `music` is looked for beside the game first
    setup.verbose = options.verbose;
    if (!options.levels_path.empty() && !files.levels.empty())
        setup.file_paths[files.levels] = options.levels_path;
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
    if (settings) {
        remember_window(*settings, device->window_changes());
        if (settings->changed() && !settings->save(error)) std::cerr << "zabrik: " << error << '\n';
    }
    device->finish(platform, status);
    trace_file.close();
    std::cout << platform.text_screen() << std::flush;
    return status;
}

}  // namespace zb
