// The page's driver functions on this machine: page_render [--midi] RATE STEPS OUT
// [STEP:TAIL]... renders STEPS steps of 10 ms at RATE frames per second into OUT (32-bit
// floats, interleaved stereo, as the page gets them), running `music TAIL` before step STEP,
// with MIDI music too after --midi; what music printed goes to standard output. The page's
// tests render the same in the page and compare.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "web/audio/page_driver.h"

int main(int argc, char** argv) {
    const bool midi = argc > 1 && std::string(argv[1]) == "--midi";
    if (midi) {
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fputs("usage: page_render [--midi] RATE STEPS OUT [STEP:TAIL]...\n", stderr);
        return 2;
    }
    const int rate = std::atoi(argv[1]), steps = std::atoi(argv[2]);
    std::multimap<int, std::string> runs;
    for (int i = 4; i < argc; ++i) {
        const std::string run = argv[i];
        const auto colon = run.find(':');
        if (colon == std::string::npos) return 2;
        runs.emplace(std::atoi(run.substr(0, colon).c_str()), run.substr(colon + 1));
    }
    if (!zb_page_driver_start(rate, midi ? 1 : 0)) return 1;
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) return 1;
    const std::size_t frames = static_cast<std::size_t>(zb_page_driver_step_frames());
    for (int step = 0; step < steps; ++step) {
        const auto [from, to] = runs.equal_range(step);
        for (auto it = from; it != to; ++it)
            std::fputs(zb_page_driver_music(it->second.c_str()), stdout);
        std::fwrite(zb_page_driver_render(1), sizeof(float), 2 * frames, out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
