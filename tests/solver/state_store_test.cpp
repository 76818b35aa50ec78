// The search's store and its threads, on a search cut short: the same states kept, in the same
// order, whatever the number of threads; and a level with more new states than the store may
// hold ends at the limit, saying so.
#include <gtest/gtest.h>

#include "solver_fixture.h"

using namespace zbtest;

namespace {

const char* kFloor = R"(title: Fixture
map:
.................
.................
.................
.................
.................
.................
.................
.................
.S....B.........X
=================
)";

TEST(SolverThreads, StopAtTheStateLimitWithTheSameStatesOnOneThreadAndOnThree) {
    const std::string item = item_of_source(kFloor);
    std::vector<zb::solver::SearchResult> results;
    for (int threads : {1, 3}) {
        BuiltLevel level(item);
        zb::solver::SearchLimits limits = test_limits();
        limits.max_states = 20'000;
        limits.threads = threads;
        results.push_back(zb::solver::solve_level(level.game(), zb::solver::Port::Neutral, limits));
        EXPECT_EQ(results.back().end, zb::solver::SearchEnd::StateLimit);
        EXPECT_EQ(describe(results.back()).rfind("no route found within the search limit", 0), 0u);
    }
    EXPECT_EQ(results[0].states, results[1].states);
    EXPECT_EQ(results[0].played, results[1].played);
    EXPECT_EQ(results[0].frames_searched, results[1].frames_searched);
}

}  // namespace
