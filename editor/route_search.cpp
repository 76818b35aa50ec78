/*
 * Runs the solver over one level, directly or on a worker thread. start() ends an earlier search,
 * resets the shared state and launches the thread. The worker reports through result_ and done_,
 * both guarded by mutex_, while the stop flag and the running state count go through the watch. A
 * caller polls finished() and then calls take().
 */
#include "editor/route_search.h"

#include "editor/level_play.h"
#include "game/levels/level_builder.h"
#include "game/levels/level_file.h"
#include "tools/levels/check_platform.h"

namespace zb::editor {

solver::SearchLimits editor_search_limits() {
    solver::SearchLimits limits;
    limits.max_states = 3'000'000;
    limits.max_frames = 2000;
    return limits;
}

std::optional<solver::Route> search_route(const std::string& item,
                                          const solver::SearchLimits& limits,
                                          solver::SearchWatch* watch, std::size_t* states) {
    LevelPackFile pack(item);
    levels::CheckPlatform platform;
    Game& g = platform.game();
    g.pf.open_text_file(pack.path(), kLevelFile);
    if (!build_level(g)) return std::nullopt;
    auto found = solver::solve_level(g, solver::Port::Neutral, limits, watch);
    // The watch's count covers a search that ended without a route; a found route overwrites it
    // with its own count.
    if (states) *states = watch ? watch->states.load() : 0;
    if (!found) return std::nullopt;
    if (states) *states = found->states;
    return found->frames;
}

RouteSearch::~RouteSearch() {
    stop();
}

void RouteSearch::start(const std::string& item) {
    stop();
    // The old thread has been joined by stop(), so it no longer uses the watch replaced here.
    watch_ = std::make_unique<solver::SearchWatch>();
    {
        std::lock_guard lock(mutex_);
        result_.reset();
        done_ = false;
    }
    thread_ = std::thread([this, item, watch = watch_.get()] {
        Result r;
        r.item = item;
        try {
            r.route = search_route(item, editor_search_limits(), watch, &r.states);
        } catch (const std::exception& e) {
            r.failure = e.what();
        }
        std::lock_guard lock(mutex_);
        // A stopped search leaves no result but still counts as finished, so take() returns
        // nothing.
        if (!watch->stop) result_ = std::move(r);
        done_ = true;
    });
}

void RouteSearch::stop() {
    if (watch_) watch_->stop = true;
    if (thread_.joinable()) thread_.join();
}

bool RouteSearch::finished() const {
    std::lock_guard lock(mutex_);
    return done_;
}

std::optional<RouteSearch::Result> RouteSearch::take() {
    std::lock_guard lock(mutex_);
    if (!done_) return std::nullopt;
    auto r = std::move(result_);
    result_.reset();
    return r;
}

}  // namespace zb::editor
