// zb_solve RUN_DIR OUT_DIR [FIRST_LEVEL [BEAM]]
//   Writes OUT_DIR/level_NN.keys for every level of RUN_DIR/levels.zb: a key script that
//   starts the game from the title and completes levels 1 to NN by their exits, found by a
//   search over the headless game. Each script extends the one before it; with FIRST_LEVEL
//   the scripts before it are taken from OUT_DIR as they are.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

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
    if (argc < 3) {
        std::cerr << "usage: zb_solve RUN_DIR OUT_DIR\n";
        return 2;
    }
    fs::path out_dir = fs::absolute(argv[2]);
    fs::current_path(argv[1]);
    fs::create_directories(out_dir);

    int first = argc > 3 ? std::atoi(argv[3]) : 1;
    SearchLimits limits;
    if (argc > 4) limits.beam = std::strtoul(argv[4], nullptr, 10);
    ScriptWriter writer;
    std::string script = kStartGame;
    if (first > 1) {
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d.keys", first - 1);
        std::ifstream in(out_dir / name);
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
        auto found = solve_level(built.g, writer.port(), limits);
        if (!found) {
            std::cerr << "level " << level << ": no key sequence found\n";
            return 1;
        }
        std::cerr << "level " << level << ": " << found->frames.size() << " frames from tick " << t0
                  << ", " << found->states << " states\n";
        writer.comment("level " + std::to_string(level) + " from tick " + std::to_string(t0));
        for (size_t k = 1; k < found->frames.size(); ++k)
            writer.show(t0 + int64_t(k), found->frames[k]);
        script = kStartGame + writer.text();
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d.keys", level);
        std::ofstream(out_dir / name)
            << "# Starts the game and completes levels 1 to " << level << " by their exits.\n"
            << script;
    }
    return 0;
}
