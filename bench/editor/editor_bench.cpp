// What the editor costs a player: the checker's pass after a change (it runs after every
// stroke, so it must stay well under a frame), and the solver's search on each shipped
// level with the editor's limits.
//   editor_bench [LEVEL.lvl...]   (default: every shipped level)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "editor/edit_session.h"
#include "editor/route_search.h"
#include "tools/levels/level_source.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

zb::editor::LevelDocument load(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    zb::editor::LevelDocument d;
    std::string error;
    if (!zb::editor::LevelDocument::parse(p.string(), text.str(), d, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return d;
}

// A paint and the check after it, alternating between two tiles so each is a change.
void bench_checker(const fs::path& level) {
    zb::editor::EditSession s(load(level));
    constexpr int kChanges = 2000;
    std::vector<double> times;
    for (int i = 0; i < kChanges; ++i) {
        s.set_brush((i / 170) % 2 ? 10 : 11);  // every paint changes its cell
        const auto t0 = Clock::now();
        s.paint(1 + i % 17, 1 + (i / 17) % 10);
        times.push_back(ms_since(t0));
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    std::printf(
        "checker pass after a change (%s, %d changes): mean %.3f ms, median %.3f ms, "
        "worst %.3f ms (limit 5 ms)\n",
        level.filename().c_str(), kChanges, sum / kChanges, times[kChanges / 2], times.back());
}

void bench_solver(const fs::path& level) {
    const std::string item = load(level).item();
    zb::solver::SearchWatch watch;
    const auto t0 = Clock::now();
    const auto answer = zb::editor::search_route(item, zb::editor::editor_search_limits(), &watch);
    const double seconds = ms_since(t0) / 1000;
    std::printf("solver %-28s %6.2f s  %s, %8zu states\n", level.filename().c_str(), seconds,
                answer.text().c_str(), answer.search.states);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> levels(argv + 1, argv + argc);
    if (levels.empty()) {
        for (const auto& e : fs::directory_iterator(ZB_LEVEL_SOURCES_DIR))
            if (e.path().extension() == ".lvl") levels.push_back(e.path());
        std::sort(levels.begin(), levels.end());
    }
    bench_checker(levels.front());
    for (const fs::path& level : levels) bench_solver(level);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the searches: %ld MB (the largest search's)\n",
                usage.ru_maxrss / 1024);
    return 0;
}
