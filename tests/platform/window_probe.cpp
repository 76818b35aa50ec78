// A small program on the platform, for window tests and benchmarks: it shows a red screen
// with a line of text, waits for a key, turns the screen green for the letter a (blue for
// anything else), runs a few frames that each change the picture, then leaves on the text
// screen naming the key.
//   window_probe [zabrik options] [--probe-frames N] [--probe-times FILE] [--probe-stripes]
//                [--probe-phase NAME]
// --probe-times writes the real time of each frame's start, in seconds, for benchmarks.
// --probe-phase runs the frames at once, without the key wait, as frames of phase NAME
// ("menu", "play"), for what a device does by phase.
// --probe-stripes shows a test picture instead, for the scaling: the top half red and blue
// stripes one row high, the bottom half stripes one column wide.
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/platform/session.h"
#include "game/platform/timing.h"

namespace {

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 5;
    bool stripes = false;
    std::string times_path, phase = "probe";
    std::vector<const char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--probe-frames") == 0 && i + 1 < argc) {
            frames = std::stoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--probe-stripes") == 0) {
            stripes = true;
        } else if (std::strcmp(argv[i], "--probe-phase") == 0 && i + 1 < argc) {
            phase = argv[++i];
        } else if (std::strcmp(argv[i], "--probe-times") == 0 && i + 1 < argc) {
            times_path = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    auto game = [frames, times_path, stripes, phase](zb::Platform& pf, const zb::Options&) {
        pf.set_graphics_mode();
        pf.set_palette(1, 63);
        pf.fill_box(0, 0, 319, 199, 1);
        if (stripes) {
            pf.set_palette(2, 63 * 65536);
            for (int y = 1; y < 100; y += 2) pf.draw_line(0, float(y), 319, float(y), 2);
            for (int x = 1; x < 320; x += 2) pf.draw_line(float(x), 100, float(x), 199, 2);
        } else {
            pf.set_palette(15, 63 + 256 * 63 + 65536 * 63);
            pf.set_text_colour(15);
            pf.set_text_position(12, 8);
            pf.print_text("Press a key: \x01 \xdb\xb2\xb1\xb0 {Zabrik}");
        }
        const std::string key = phase == "probe" ? pf.wait_for_key() : "a";
        pf.set_palette(1, key == "a" ? 63 * 256 : 63 * 65536);
        std::vector<double> starts;
        for (int f = 0; f < frames; ++f) {
            starts.push_back(now_seconds());
            const float t0 = pf.timer_seconds();
            pf.fill_box(f % 320, 10, f % 320, 20, 2);  // something changes every frame
            pf.trace_frame(phase, {{"frame", float(f)}});
            pf.wait_since(t0, zb::kFrameDelay);
        }
        if (!times_path.empty()) {
            std::ofstream out(times_path);
            out.precision(17);
            for (double t : starts) out << t << '\n';
        }
        pf.set_text_mode();
        pf.set_text_position(1, 1);
        pf.print_text("key " + (key.size() == 1 ? key : "0+" + std::to_string(int(key[1]))));
    };
    return zb::run_zabrik(int(args.size()), args.data(), game);
}
