// zb_preview RUN_DIR OUT_DIR
//
// Reads zbla.pix, pal.stp and levels.zb from RUN_DIR, as the game does, and writes to OUT_DIR
// picture.png (the picture as loaded, before the images are cut out of it) and level-NN.png
// for every level (the screen of its first frame of play, as the game shows it when that level
// is the first of its level file). Everything is drawn by the game's own routines on the
// headless device, at three times size.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "game/assets/image_bank.h"
#include "game/assets/palette_file.h"
#include "game/file_names.h"
#include "game/game.h"
#include "game/levels/level_builder.h"
#include "game/levels/level_file.h"
#include "game/levels/playfield_frame.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/platform.h"
#include "game/play/play_loop.h"

namespace {

constexpr int kScale = 3;

struct Preview {
    Preview() : device(opened(harness), 0), pf(device), g(pf) { pf.set_graphics_mode(); }
    static zb::Harness& opened(zb::Harness& h) {
        std::string error;
        h.open({}, error);
        return h;
    }
    void save(const std::filesystem::path& path) {
        std::string error;
        if (!zb::write_screenshot(pf, path.string(), kScale, &error)) zb::fail(error);
        std::cout << path.string() << "\n";
    }
    zb::Harness harness;
    zb::HeadlessDevice device;
    zb::Platform pf;
    zb::Game g;
};

void render_picture(const std::filesystem::path& out) {
    Preview p;
    p.pf.load_picture("zbla.pix");
    zb::load_palette_file(p.g);
    p.save(out / "picture.png");
}

// Level n on a fresh game started as the game starts, through its first frame with no key.
bool render_level(int n, const std::filesystem::path& out) {
    Preview p;
    p.pf.seed_random(p.pf.timer_seconds());
    zb::load_tile_images(p.g);
    zb::load_palette_file(p.g);
    p.g.shell.show_score = 1;
    bool found = true;
    zb::start_level_run(p.g, [&] {
        p.pf.open_text_file(zb::kLevelsFile, zb::kLevelFile);
        for (int k = 1; k < n && found; ++k) {
            found = !p.pf.at_end_of_file(zb::kLevelFile);
            if (found) p.pf.read_line(zb::kLevelFile);
        }
    });
    if (!found || !zb::build_level(p.g)) return false;
    zb::run_play_frame(p.g);
    char name[32];
    std::snprintf(name, sizeof name, "level-%02d.png", n);
    p.save(out / name);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zb_preview RUN_DIR OUT_DIR\n";
        return 2;
    }
    try {
        std::filesystem::path out = std::filesystem::absolute(argv[2]);
        std::filesystem::create_directories(out);
        std::filesystem::current_path(argv[1]);
        render_picture(out);
        for (int n = 1; render_level(n, out); ++n) {
        }
    } catch (const zb::RunTimeFailure& failure) {
        std::cerr << "zb_preview: " << failure.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "zb_preview: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
