// The solver on the shipped levels: each one answered with a route within the editor's
// limits, a route that replays to the exit in the real game and never leaves the places the
// reachability check allows; the same route whatever the number of threads; and the
// reachability check never ruling out a place a shipped level's own proof goes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "editor/route_search.h"
#include "solver_fixture.h"
#include "tests/support/read_file.h"
#include "tools/solver/pack_proof.h"

namespace fs = std::filesystem;
using namespace zbtest;
using zb::solver::Port;
using zb::solver::Route;

namespace {

std::vector<fs::path> shipped_levels() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(ZB_SHIPPED_LEVELS))
        if (e.path().extension() == ".lvl") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string shipped_item(int n) {
    return item_of_file(shipped_levels().at(std::size_t(n - 1)).string());
}

class ShippedLevel : public testing::TestWithParam<int> {};

TEST_P(ShippedLevel, IsAnsweredWithARouteThatThePackProofPlaysToTheExit) {
    const std::string item = shipped_item(GetParam());
    BuiltLevel level(item);
    const auto out_of_reach = zb::solver::find_unreachable(level.game());
    EXPECT_FALSE(out_of_reach) << out_of_reach->text();

    const zb::editor::RouteAnswer answer = zb::editor::search_route(item, test_limits(), nullptr);
    ASSERT_TRUE(answer.found()) << answer.text();
    const Replay r = replay(item, answer.route());
    EXPECT_TRUE(r.completed && r.frames == int(answer.route().size()))
        << "ended after " << r.frames << " of " << answer.route().size() << " frames";
    EXPECT_EQ(r.outside_reach, -1) << "frame " << r.outside_reach << " is out of reach";

    // The whole game, from the title, on the route as a proof.
    std::string script, error;
    const std::vector<zb::solver::PackLevel> pack = {
        {"shipped", zb::solver::steps_of(answer.route())}};
    EXPECT_TRUE(zb::solver::compose_pack_proof(level.pack(), pack, script, error)) << error;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevel, testing::Range(1, int(shipped_levels().size()) + 1),
                         [](const testing::TestParamInfo<int>& level) {
                             return "level_" + std::to_string(level.param);
                         });

// Breadth first to the end (level 7), and with the beam cutting every layer (level 9).
TEST(SolverThreads, FindTheSameRouteOnOneThreadAndOnEight) {
    struct Case {
        int level;
        std::size_t beam, breadth_first_states;
    };
    for (const Case& c : {Case{7, 30'000, 2'000'000}, Case{9, 2'000, 0}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const std::string item = shipped_item(c.level);
        std::vector<zb::solver::SearchResult> results;
        for (int threads : {1, 8}) {
            BuiltLevel level(item);
            zb::solver::SearchLimits limits = zb::editor::editor_search_limits();
            limits.beam = c.beam;
            limits.breadth_first_states = c.breadth_first_states;
            limits.threads = threads;
            results.push_back(zb::solver::solve_level(level.game(), Port::Neutral, limits));
            ASSERT_TRUE(results.back().found()) << describe(results.back());
        }
        EXPECT_EQ(results[0].frames, results[1].frames);
        EXPECT_EQ(results[0].states, results[1].states);
        EXPECT_EQ(results[0].fastest, results[1].fastest);
    }
}

// The port of each frame of level `n` in a proof from the title: frame k starts in tick
// T + k, T from the level's heading; the port holds what the last key left.
Route route_in_proof(const std::string& script, int n) {
    std::istringstream in(script);
    std::string line;
    const std::string heading = "# level " + std::to_string(n) + " from tick ";
    int64_t t0 = -1;
    Port port = Port::Neutral;
    std::vector<std::pair<int64_t, Port>> changes;
    while (std::getline(in, line)) {
        if (line.rfind(heading, 0) == 0) {
            t0 = std::stoll(line.substr(heading.size()));
            changes.push_back({0, port});
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        int64_t tick;
        std::string what, key;
        words >> tick >> what >> key;
        const Port p = key == "Right"  ? Port::Right
                       : key == "Left" ? Port::Left
                       : key == "Up"   ? Port::Up
                                       : Port::Neutral;
        port = what == "down" ? p : Port::Neutral;
        if (t0 >= 0) changes.push_back({tick - t0, port});
    }
    Route route;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const int64_t until = i + 1 < changes.size() ? changes[i + 1].first : 3000;
        while (int64_t(route.size()) < until) route.push_back(changes[i].second);
    }
    return route;
}

TEST(ReachCheck, AllowsEveryPlaceTheShippedProofsGoThrough) {
    const std::vector<fs::path> levels = shipped_levels();
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.keys", int(levels.size()));
    const std::string script = read_file(fs::path(ZB_PLAY_PROOFS) / name);
    for (int n = 1; n <= int(levels.size()); ++n) {
        SCOPED_TRACE(levels[n - 1].filename().string());
        const std::string item = shipped_item(n);
        Route route = route_in_proof(script, n);
        const Replay r = replay(item, route);
        EXPECT_TRUE(r.completed) << "the proof ends after " << r.frames << " frames";
        EXPECT_EQ(r.outside_reach, -1) << "frame " << r.outside_reach << " is out of reach";
        BuiltLevel level(item);
        EXPECT_FALSE(zb::solver::find_unreachable(level.game()));
    }
}

}  // namespace
