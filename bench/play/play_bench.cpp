// Headless play frames per second on a shipped level, trace off: the patrol level, with the
// figure running and jumping back and forth. Run from anywhere; reads the run directory.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "game/assets/image_bank.h"
#include "game/levels/level_builder.h"
#include "game/levels/playfield_frame.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/scan_codes.h"
#include "game/play/play_loop.h"

using namespace zb;

int main() {
    std::filesystem::current_path(ZB_BENCH_RUN_DIR);
    Harness harness;
    std::string error;
    harness.open({}, error);
    HeadlessDevice device(harness, 0);
    Platform pf(device);
    Game g(pf);
    pf.set_graphics_mode();
    load_tile_images(g);
    draw_playfield_frame(g);
    pf.open_text_file("levels.zb", 1);
    constexpr int kLevel = 4;
    for (int n = 1; n <= kLevel; ++n) {
        if (!build_level(g)) fail("levels.zb has fewer than 4 levels");
    }

    // Right for 40 frames, Left for 40, Up every 9th frame; a level end starts it again.
    auto port_for = [](long frame) -> uint8_t {
        if (frame % 9 == 0) return kScanUp;
        return frame % 80 < 40 ? kScanRight : kScanLeft;
    };
    long frames = 0, levels = 0;
    auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    while (seconds < 3.0) {
        for (int i = 0; i < 10000; ++i, ++frames) {
            pf.keyboard().press(port_for(frames), 0, pf.clock_step());
            if (run_play_frame(g) != PlayOutcome::Continue) {
                g.play.restart_requested = 1;
                if (!build_level(g)) fail("a restart was not served");
                ++levels;
            }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("play frames: %ld in %.2f s = %.0f frames/s (%ld level builds)\n", frames, seconds,
                frames / seconds, levels);
    return 0;
}
