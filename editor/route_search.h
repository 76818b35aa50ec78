// The solver run for the editor on a thread of its own, so the window stays responsive: it
// searches a route through one level and can be followed and stopped from the window.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tools/solver/level_search.h"
#include "tools/solver/pack_proof.h"

namespace zb::editor {

// Smaller than the solver's own limits: an editor waits for an answer, and a level a player
// builds is small.
solver::SearchLimits editor_search_limits();

// Searches `item` as the first level of a game, from a neutral port, on a game whose images
// are blank (the play rules never look at the screen). Nothing when no route is found.
std::optional<solver::Route> search_route(const std::string& item,
                                          const solver::SearchLimits& limits,
                                          solver::SearchWatch* watch, std::size_t* states);

class RouteSearch {
  public:
    ~RouteSearch();
    void start(const std::string& item);
    void stop();  // waits for the thread
    bool running() const { return thread_.joinable() && !finished(); }
    bool finished() const;
    std::size_t states() const { return watch_ ? watch_->states.load() : 0; }

    struct Result {
        std::string item;
        std::optional<solver::Route> route;
        std::size_t states = 0;
        std::string failure;  // the search itself failed
    };
    // Once finished: the result, once.
    std::optional<Result> take();

  private:
    std::thread thread_;
    std::unique_ptr<solver::SearchWatch> watch_;
    mutable std::mutex mutex_;
    std::optional<Result> result_;
    bool done_ = false;
};

}  // namespace zb::editor
