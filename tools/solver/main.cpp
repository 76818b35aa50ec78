// zb_solve RUN_DIR OUT_DIR [FIRST_LEVEL [BEAM]] [--threads N]
//   Writes OUT_DIR/level_NN.keys for every level of RUN_DIR/levels.zb: a key script that
//   starts the game from the title and completes levels 1 to NN by their exits, found by a
//   search over the headless game. Each script extends the one before it; with FIRST_LEVEL
//   the scripts before it are taken from OUT_DIR as they are. --threads N plays each frame's
//   states on N threads (default: one per core); the route does not depend on it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "common/regular_file.h"
#include "game/assets/image_bank.h"
#include "game/file_names.h"
#include "game/levels/level_builder.h"
#include "game/levels/level_file.h"
#include "game/levels/playfield_frame.h"
#include "game/platform/device.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/shell/exits.h"
#include "game/shell/startup.h"
#include "tools/solver/level_search.h"
#include "tools/solver/pack_proof.h"
#include "tools/solver/proof_script.h"
#include "tools/solver/reach_check.h"

namespace fs = std::filesystem;
using namespace zb;
using namespace zb::solver;

namespace {

// A game with level `level` just built, as far as play can tell.
struct BuiltLevel {
    Harness harness;
    HeadlessDevice device{harness, 0};
    Platform pf{device};
    Game g{pf};
    bool exists = true;

    explicit BuiltLevel(int level) {
        pf.set_graphics_mode();
        load_tile_images(g);
        draw_playfield_frame(g);
        pf.open_text_file(kLevelsFile, kLevelFile);
        for (int n = 1; n <= level && exists; ++n) exists = build_level(g);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args;
    SearchLimits limits;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            limits.threads = std::atoi(argv[++i]);
            if (limits.threads < 1) {
                std::cerr << "zb_solve: --threads needs a number of 1 or more\n";
                return 2;
            }
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.size() < 2) {
        std::cerr << "usage: zb_solve RUN_DIR OUT_DIR [FIRST_LEVEL [BEAM]] [--threads N]\n";
        return 2;
    }
    fs::path out_dir = fs::absolute(args[1]);
    fs::current_path(args[0]);
    fs::create_directories(out_dir);

    int first = args.size() > 2 ? std::atoi(args[2]) : 1;
    if (args.size() > 3) limits.beam = std::strtoul(args[3], nullptr, 10);
    ScriptWriter writer;
    std::string script = kStartGame;
    if (first > 1) {
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d.keys", first - 1);
        std::string text, error;
        if (!zb::files::read_regular_file((out_dir / name).string(), text, error)) {
            std::cerr << (out_dir / name).string() << ": " << error << "\n";
            return 1;
        }
        std::istringstream in(text);
        std::string line;
        std::getline(in, line);  // its heading
        std::getline(in, line);  // the start of the game
        std::getline(in, line);
        while (std::getline(in, line)) writer.append(line);
        script = kStartGame + writer.text();
    }
    for (int level = first;; ++level) {
        BuiltLevel built(level);
        if (!built.exists) break;
        int64_t t0 = level_start_tick(script, level, 100000, kLevelsFile);
        if (t0 < 0) {
            std::cerr << "level " << level << ": the script does not reach it\n";
            return 1;
        }
        if (auto out_of_reach = find_unreachable(built.g)) {
            std::cerr << "level " << level << ": " << out_of_reach->text() << "\n";
            return 1;
        }
        const SearchResult found = solve_level(built.g, writer.port(), limits);
        char figures[200];
        std::snprintf(figures, sizeof figures,
                      "%zu states, %.0f states/s on %d threads, %.1f MB (%.0f bytes a state), "
                      "%.2f s",
                      found.states, found.played / std::max(found.seconds, 1e-9), found.threads,
                      found.memory_bytes / 1e6,
                      double(found.memory_bytes) / double(std::max<std::size_t>(found.states, 1)),
                      found.seconds);
        std::cerr << "level " << level << ": " << describe(found) << "; " << figures << "\n";
        if (!found.found()) return 1;
        std::cerr << "level " << level << ": " << found.frames.size() << " frames from tick " << t0
                  << "\n";
        writer.comment("level " + std::to_string(level) + " from tick " + std::to_string(t0));
        for (size_t k = 1; k < found.frames.size(); ++k)
            writer.show(t0 + int64_t(k), found.frames[k]);
        script = kStartGame + writer.text();
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d.keys", level);
        std::ofstream(out_dir / name)
            << "# Starts the game and completes levels 1 to " << level << " by their exits.\n"
            << script;
    }
    return 0;
}
