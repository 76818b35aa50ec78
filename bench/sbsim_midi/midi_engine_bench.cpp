// What the MIDI engine costs while it plays: render time as a share of the sound's own time,
// on a real-world song that uses all sixteen channels. The driver renders at 48000 Hz.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "sbsim/midi/midi_engine.h"

namespace {

constexpr const char* kSong = "/usr/share/games/openttd/baseset/openmsx/busy_schedule.mid";
constexpr int kRate = 48000;
constexpr std::size_t kBlock = 1024;  // what an audio callback asks for at a time

std::vector<uint8_t> read_file(const char* path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

void BM_MidiEnginePlaysSixteenChannelSong(benchmark::State& state) {
    std::string error;
    auto engine = sbsim::make_midi_engine(kRate, sbsim::default_soundfont, error);
    if (!engine || !engine->load(read_file(kSong))) {
        state.SkipWithError(("cannot play " + std::string(kSong) + " " + error).c_str());
        return;
    }
    engine->set_repeat(65535);
    engine->play();
    std::vector<float> block(2 * kBlock);
    std::size_t frames = 0;
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), 0.0f);
        engine->render(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
        frames += kBlock;
    }
    // Seconds of sound made per second of work; its inverse is the share of a core.
    state.counters["sound_seconds"] = benchmark::Counter(double(frames) / kRate);
    state.counters["core_share"] = benchmark::Counter(
        double(frames) / kRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MidiEnginePlaysSixteenChannelSong)->MinTime(5.0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
