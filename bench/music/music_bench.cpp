// The game's start and stop command lines against a running driver, as whole program runs.
#include <benchmark/benchmark.h>

#include "driver_fixture.h"

namespace {

const std::vector<std::string> start_line = {"/play:SONG", "/repeat:-1", "/tempo:110"};
const std::vector<std::string> stop_line = {"/stop"};

zbtest::PrivateDriver& driver() {
    static zbtest::PrivateDriver d;
    return d;
}

// Both benchmarks call this first, and each repetition enters them again; the flag keeps the
// driver's start and the song file to once per process.
void prepare() {
    static bool started = false;
    if (started) return;
    driver().start();
    driver().write_file("SONG.CMF", zbtest::held_note_cmf());
    started = true;
}

void BM_StartLine(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        // The untimed stop comes before every start, so no timed start line meets a song left
        // playing by the previous iteration.
        state.PauseTiming();
        driver().music(stop_line);
        state.ResumeTiming();
        driver().music(start_line);
    }
}
BENCHMARK(BM_StartLine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_StopLine(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        // A song is started off the clock, so the timed stop has one to end.
        state.PauseTiming();
        driver().music(start_line);
        state.ResumeTiming();
        driver().music(stop_line);
    }
}
BENCHMARK(BM_StopLine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
