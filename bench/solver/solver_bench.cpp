// What the solver costs, beside the game it drives, all measured in one run:
// - the bare headless frame rate on one thread (play frames on a level, no search), and the
//   search's frames played per second on 1 thread: the ratio is the search's own overhead;
// - the same search on 1, 2, 4, 8 and every core: the speed-up beside linear;
// - bytes held per stored state;
// - the reachability check on every shipped level;
// - the editor's F5 on every shipped level, with the editor's limits, on every core.
//   solver_bench [LEVEL.lvl...]   (default: every shipped level)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "editor/level_document.h"
#include "editor/level_play.h"
#include "editor/route_search.h"
#include "game/levels/level_builder.h"
#include "game/levels/level_file.h"
#include "game/platform/failure.h"
#include "game/platform/keyboard.h"
#include "game/platform/scan_codes.h"
#include "game/play/play_loop.h"
#include "tools/levels/check_platform.h"
#include "tools/solver/level_search.h"
#include "tools/solver/reach_check.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace zb;

namespace {

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string item_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    editor::LevelDocument d;
    std::string error;
    if (!editor::LevelDocument::parse(p.string(), text.str(), d, error)) fail(error);
    return d.item();
}

// A level built on the tools' platform, as the editor's search builds it.
struct Built {
    editor::LevelPackFile pack;
    levels::CheckPlatform platform;
    explicit Built(const std::string& item) : pack(item) {
        platform.game().pf.open_text_file(pack.path(), kLevelFile);
        if (!build_level(platform.game())) fail("the level did not build");
    }
    Game& g() { return platform.game(); }
};

// Play frames as fast as the game goes: Right for 40 frames, Left for 40, Up every 9th; a
// level end starts it again. The same copy of the level the search starts from.
double bare_frames_per_second(const std::string& item) {
    Built b(item);
    Game& g = b.g();
    const LevelsState start_levels = g.levels;
    const PlayState start_play = g.play;
    const ShellState start_shell = g.shell;
    long frames = 0;
    const auto t0 = Clock::now();
    double seconds = 0;
    while (seconds < 2.0) {
        for (int i = 0; i < 5000; ++i, ++frames) {
            const uint8_t port = frames % 9 == 0    ? kScanUp
                                 : frames % 80 < 40 ? kScanRight
                                                    : kScanLeft;
            g.pf.keyboard().press(port, 0, g.pf.clock_step());
            PlayOutcome o = PlayOutcome::Continue;
            try {
                o = run_play_frame(g);
            } catch (const RunTimeFailure&) {
                o = PlayOutcome::LevelEnded;
            }
            if (o != PlayOutcome::Continue) {
                g.levels = start_levels;
                g.play = start_play;
                g.shell = start_shell;
            }
        }
        seconds = seconds_since(t0);
    }
    return frames / seconds;
}

solver::SearchResult search(const std::string& item, const solver::SearchLimits& limits) {
    Built b(item);
    return solver::solve_level(b.g(), solver::Port::Neutral, limits);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> levels(argv + 1, argv + argc);
    if (levels.empty()) {
        for (const auto& e : fs::directory_iterator(ZB_LEVEL_SOURCES_DIR))
            if (e.path().extension() == ".lvl") levels.push_back(e.path());
        std::sort(levels.begin(), levels.end());
    }
    const int cores = int(std::thread::hardware_concurrency());
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("solver bench: %d cores; load when started: %s\n", cores, load.c_str());

    // The throughput search: breadth first without a beam on the last level, to a fixed
    // number of states, so every thread count does the same work.
    const std::string work = item_of(levels.back());
    solver::SearchLimits fixed;
    fixed.max_states = 2'000'000;
    fixed.beam = 1'000'000'000;
    const double bare = bare_frames_per_second(work);
    std::printf("bare headless play, 1 thread: %.0f frames/s (%s)\n", bare,
                levels.back().filename().c_str());
    double one = 0;
    for (int threads : {1, 2, 4, 8, cores}) {
        if (threads > cores) continue;
        fixed.threads = threads;
        const solver::SearchResult r = search(work, fixed);
        const double rate = r.played / r.seconds;
        if (threads == 1) one = rate;
        std::printf(
            "search, %2d threads: %zu states in %.2f s, %.0f frames played/s (%.0f a thread = "
            "%.2f x bare, goal 0.7); speed-up %.2f = %.2f of linear (goal 0.7 up to 8); "
            "%.1f bytes a state (goal 48)\n",
            threads, r.states, r.seconds, rate, rate / threads, rate / threads / bare, rate / one,
            rate / one / threads, double(r.memory_bytes) / double(r.states));
        std::fflush(stdout);
    }
    // The same search once more on one thread after the others, to see how much the machine's
    // load moved while they ran.
    fixed.threads = 1;
    const solver::SearchResult again = search(work, fixed);
    std::printf("search, 1 thread again: %.0f frames played/s (%.2f of the first run)\n",
                again.played / again.seconds, again.played / again.seconds / one);

    for (const fs::path& level : levels) {
        Built b(item_of(level));
        const auto t0 = Clock::now();
        const auto out = solver::find_unreachable(b.g());
        std::printf("reach check %-28s %.3f ms (goal 50 ms): %s\n", level.filename().c_str(),
                    seconds_since(t0) * 1000, out ? out->text().c_str() : "no cell out of reach");
    }
    for (const fs::path& level : levels) {
        solver::SearchWatch watch;
        const auto t0 = Clock::now();
        const auto answer =
            editor::search_route(item_of(level), editor::editor_search_limits(), &watch);
        std::printf(
            "F5 %-28s %5.2f s (goal 1 s on 15 cores, 4 s on 2): %s; %zu states, %.1f "
            "bytes a state\n",
            level.filename().c_str(), seconds_since(t0), answer.text().c_str(),
            answer.search.states,
            double(answer.search.memory_bytes) /
                double(std::max<std::size_t>(answer.search.states, 1)));
        std::fflush(stdout);
    }
    return 0;
}
