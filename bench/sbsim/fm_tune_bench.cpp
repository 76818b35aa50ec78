// The cost of the driver's FM engine playing the game's tune, as a share of one core: the
// time it takes to render the whole tune against the tune's own length; and that cost, with
// the mixer's limiter and volume ramp, beside the bare emulator's for the same music.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/sbsim/chip_replay.h"
#include "sbsim/audio/mixer.h"
#include "sbsim/fm/fm_engine.h"

namespace {

double share_of_core(const std::vector<uint8_t>& cmf, sbsim::FmEmulator which, int rate) {
    auto engine = sbsim::make_fm_engine(rate, which);
    if (!engine->load(cmf)) return -1;
    zbbench::play_as_the_game(*engine);
    const std::size_t block = std::size_t(rate) / 100;  // the driver's 10 ms steps
    const double seconds = 120;
    std::vector<float> out(2 * block);
    auto start = std::chrono::steady_clock::now();
    for (std::size_t done = 0; done < std::size_t(seconds * rate); done += block) {
        std::fill(out.begin(), out.end(), 0.0f);
        engine->render(out.data(), block);
    }
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100 * spent / seconds;
}

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The accurate engine through the driver's mixer (its limiter, and a volume change ramped
// every second) and the bare emulator doing the chip's part of the same music, in turns of
// one second of sound on this thread, caches and machine alike: the engine's CPU over the
// emulator's.
double beside_the_emulator(const std::vector<uint8_t>& cmf, int rate) {
    const int seconds = 120;
    const auto writes = zbbench::record_tune(std::string(cmf.begin(), cmf.end()), rate, seconds);
    zbbench::ChipReplay emulator(writes);
    auto engine = sbsim::make_fm_engine(rate, sbsim::FmEmulator::nuked);
    if (writes.empty() || !engine->load(cmf)) return -1;
    zbbench::play_as_the_game(*engine);
    sbsim::Mixer mixer(rate);
    mixer.add(engine.get());
    const std::size_t block = std::size_t(rate) / 100;
    std::vector<float> out(2 * block);
    double engine_cpu = 0, emulator_cpu = 0;
    for (int second = 0; second < seconds; ++second) {
        const double t0 = thread_cpu_seconds();
        mixer.set_volume(second % 2 == 0 ? 100 : 90);
        for (int b = 0; b < 100; ++b) mixer.render(out.data(), block);
        const double t1 = thread_cpu_seconds();
        constexpr int chip_rate = sbsim::fm::opl_native_rate;
        for (int b = 0; b < 100; ++b)
            emulator.render(std::size_t((b + 1) * chip_rate / 100 - b * chip_rate / 100));
        emulator_cpu += thread_cpu_seconds() - t1;
        engine_cpu += t1 - t0;
    }
    return engine_cpu / emulator_cpu;
}

}  // namespace

int main() {
    std::ifstream in(ZB_TUNE_CMF, std::ios::binary);
    std::vector<uint8_t> cmf((std::istreambuf_iterator<char>(in)), {});
    int status = 0;
    for (auto [which, name] : {std::pair{sbsim::FmEmulator::nuked, "nuked"},
                               std::pair{sbsim::FmEmulator::fast, "fast"}}) {
        double share = share_of_core(cmf, which, 48000);
        if (share < 0) {
            std::printf("cannot load %s\n", ZB_TUNE_CMF);
            return 1;
        }
        std::printf("fm engine (%s) playing the game's tune: %.2f %% of one core\n", name, share);
        if (which == sbsim::FmEmulator::nuked && share >= 4.0) status = 1;  // the budget
    }
    const double ratio = beside_the_emulator(cmf, 48000);
    std::printf(
        "fm engine (nuked) with the mixer beside the bare emulator doing the chip's part of "
        "the same music: %.3f x (at most 1.2)\n",
        ratio);
    if (ratio > 1.2) status = 1;
    return status;
}
