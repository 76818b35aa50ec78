/*
 * Answers whether a level can be completed, first by a reachability check and then by a search for
 * a route. search_route does the work and blocks; RouteSearch runs it on a thread, whose counters
 * and stop flag live in watch_. The result, the remembered answer and done_ pass between the
 * threads under mutex_. start, finished and take are meant for the window's thread.
 */
#include "editor/route_search.h"

#include "editor/level_play.h"
#include "game/levels/level_builder.h"
#include "game/levels/level_file.h"
#include "tools/levels/check_platform.h"

namespace zb::editor {

solver::SearchLimits editor_search_limits() {
    solver::SearchLimits limits;
    limits.max_states = 8'000'000;  // about 200 MB
    limits.max_frames = 2000;
    // Every way while it fits in about a third of a second, then a narrow beam: the nearest
    // states by the reachability check's moves find a route through the larger levels.
    limits.breadth_first_states = 1'000'000;
    limits.beam = 2'000;
    return limits;
}

std::string RouteAnswer::text() const {
    return out_of_reach ? out_of_reach->text() : solver::describe(search);
}

RouteAnswer search_route(const std::string& item, const solver::SearchLimits& limits,
                         solver::SearchWatch* watch) {
    LevelPackFile pack(item);
    levels::CheckPlatform platform;
    Game& g = platform.game();
    g.pf.open_text_file(pack.path(), kLevelFile);
    RouteAnswer answer;
    if (!build_level(g)) throw std::runtime_error("the level did not build");
    // Asked first, since a boot or exit out of reach settles the matter without a search.
    answer.out_of_reach = solver::find_unreachable(g);
    if (answer.out_of_reach) return answer;
    answer.search = solver::solve_level(g, solver::Port::Neutral, limits, watch);
    return answer;
}

RouteSearch::~RouteSearch() {
    // Destroying a std::thread that is still joinable would end the program.
    stop();
}

void RouteSearch::start(const std::string& item) {
    // The old thread holds a plain pointer to watch_, so it must be joined before watch_ is
    // replaced.
    stop();
    watch_ = std::make_unique<solver::SearchWatch>();
    started_ = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        if (last_ && last_->item == item) {
            result_ = last_;
            result_->from_before = true;
            done_ = true;
            return;
        }
        result_.reset();
        done_ = false;
    }
    thread_ = std::thread([this, item, watch = watch_.get()] {
        Result r;
        r.item = item;
        try {
            r.answer = search_route(item, editor_search_limits(), watch);
        } catch (const std::exception& e) {
            r.failure = e.what();
        }
        std::lock_guard lock(mutex_);
        // A stopped search leaves no result and is not remembered, yet it still counts as done. A
        // failed one is delivered but not remembered, so that asking again searches again.
        if (!watch->stop) {
            if (r.failure.empty()) last_ = r;
            result_ = std::move(r);
        }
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

RouteSearch::Progress RouteSearch::progress() const {
    Progress p;
    if (!watch_) return p;
    p.states = watch_->states;
    p.played = watch_->played;
    p.frames = watch_->frames;
    p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return p;
}

std::optional<RouteSearch::Result> RouteSearch::take() {
    std::lock_guard lock(mutex_);
    if (!done_) return std::nullopt;
    auto r = std::move(result_);
    // A moved-from optional still holds a value; the reset is what makes the next take give
    // nothing.
    result_.reset();
    return r;
}

}  // namespace zb::editor
