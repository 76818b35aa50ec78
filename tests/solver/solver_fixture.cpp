/*
 * Turns level source into an item, builds the item into a game and plays a route on it frame by
 * frame. A parse or build failure throws std::runtime_error, while a run-time failure during play
 * just ends the replay with what it has so far.
 */
#include "solver_fixture.h"

#include <stdexcept>

#include "editor/level_document.h"
#include "editor/route_search.h"
#include "game/levels/level_builder.h"
#include "game/levels/level_file.h"
#include "game/platform/failure.h"
#include "game/platform/keyboard.h"
#include "game/platform/scan_codes.h"
#include "game/play/play_loop.h"
#include "tests/support/read_file.h"

namespace zbtest {

std::string item_of_source(const std::string& source) {
    zb::editor::LevelDocument d;
    std::string error;
    if (!zb::editor::LevelDocument::parse("fixture.lvl", source, d, error))
        throw std::runtime_error(error);
    return d.item();
}

std::string item_of_file(const std::string& path) {
    return item_of_source(read_file(path));
}

// The pack is declared before the platform, so it is made first and destroyed last.
BuiltLevel::BuiltLevel(const std::string& item)
    : pack_(std::make_unique<zb::editor::LevelPackFile>(item)),
      platform_(std::make_unique<zb::levels::CheckPlatform>()) {
    game().pf.open_text_file(pack_->path(), zb::kLevelFile);
    if (!zb::build_level(game())) throw std::runtime_error("the level did not build");
}

zb::solver::SearchLimits test_limits() {
    zb::solver::SearchLimits limits = zb::editor::editor_search_limits();
    limits.threads = 3;
    return limits;
}

void show_port(zb::Game& g, zb::solver::Port p) {
    zb::Keyboard& k = g.pf.keyboard();
    // A fresh keyboard each time, so no key carries over from the frame before.
    k = zb::Keyboard{};
    k.press(zb::solver::port_value(p) & 0x7F, 0, g.pf.clock_step());
    // Neutral is a press followed by a release, which leaves the release as the last key event.
    if (p == zb::solver::Port::Neutral) k.release(zb::kScanRight);
}

Replay replay(const std::string& item, const zb::solver::Route& route) {
    BuiltLevel level(item);
    zb::Game& g = level.game();
    const zb::solver::ReachMap reach = zb::solver::reachable_places(g);
    Replay r;
    for (std::size_t k = 0; k < route.size(); ++k) {
        show_port(g, route[k]);
        zb::PlayOutcome o = zb::PlayOutcome::LeaveGame;
        try {
            o = zb::run_play_frame(g);
        } catch (const zb::RunTimeFailure&) {
            // The failing frame is not counted: a failure at k = 5 leaves frames at 5, an ending
            // there gives 6.
            return r;
        }
        r.frames = int(k) + 1;
        if (r.outside_reach < 0 && !reach.may_stand_at(g.shell.player_x, g.shell.player_y))
            r.outside_reach = int(k);
        if (o == zb::PlayOutcome::LevelEnded) {
            // A level can also end with a restart requested or away from the exit; neither counts
            // as completed.
            r.completed = g.play.restart_requested == 0 && g.shell.player_x == g.levels.exit_x &&
                          g.shell.player_y == g.levels.exit_y;
            return r;
        }
        if (o != zb::PlayOutcome::Continue) return r;
    }
    return r;
}

}  // namespace zbtest
