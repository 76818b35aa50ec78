// The solver run for the editor on a thread of its own, so the window stays responsive: it
// searches a route through one level and can be followed and stopped from the window. A
// level asked about again unchanged is answered at once from the last answer.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tools/solver/level_search.h"
#include "tools/solver/pack_proof.h"
#include "tools/solver/reach_check.h"

namespace zb::editor {

// Smaller than the solver's own limits: an editor waits for an answer, and a level a player
// builds is small.
solver::SearchLimits editor_search_limits();

// What F5 found out about a level: a boot or exit out of reach (before any search), or what
// the search found.
struct RouteAnswer {
    std::optional<solver::Unreachable> out_of_reach;
    solver::SearchResult search;
    bool found() const { return !out_of_reach && search.found(); }
    const solver::Route& route() const { return search.frames; }
    // "completable, fastest: 75 frames", "impossible: the boot at column 5, row 3 is ...".
    std::string text() const;
};

// Searches `item` as the first level of a game, from a neutral port, on a game whose images
// are blank (the play rules never look at the screen).
RouteAnswer search_route(const std::string& item, const solver::SearchLimits& limits,
                         solver::SearchWatch* watch);

class RouteSearch {
  public:
    ~RouteSearch();
    // Starts searching `item`; when the last answer was for the same level, it stands at once.
    void start(const std::string& item);
    void stop();  // waits for the thread
    bool running() const { return thread_.joinable() && !finished(); }
    bool finished() const;

    struct Progress {
        std::size_t states = 0;
        std::size_t played = 0;  // frames played
        int frames = 0;          // frames from the level's start searched so far
        double seconds = 0;
    };
    Progress progress() const;

    struct Result {
        std::string item;
        RouteAnswer answer;
        std::string failure;       // the search itself failed
        bool from_before = false;  // the level was unchanged since the last answer
    };
    // Once finished: the result, once.
    std::optional<Result> take();

  private:
    std::thread thread_;
    std::unique_ptr<solver::SearchWatch> watch_;
    std::chrono::steady_clock::time_point started_;
    mutable std::mutex mutex_;
    std::optional<Result> result_;
    std::optional<Result> last_;  // the last whole answer, for an unchanged level
    bool done_ = false;
};

}  // namespace zb::editor
