// Levels for the solver's tests: built from level source text on the tools' platform, as the
// editor's search builds them, and routes replayed frame by frame on the real play code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/level_play.h"
#include "game/game.h"
#include "tools/levels/check_platform.h"
#include "tools/solver/level_search.h"
#include "tools/solver/pack_proof.h"
#include "tools/solver/reach_check.h"

namespace zbtest {

// The level of `source` (a .lvl text), or of a shipped level's file.
std::string item_of_source(const std::string& source);
std::string item_of_file(const std::string& path);

// A level just built, as the search takes it.
class BuiltLevel {
  public:
    explicit BuiltLevel(const std::string& item);
    zb::Game& game() { return platform_->game(); }
    const std::string& pack() const { return pack_->path(); }

  private:
    std::unique_ptr<zb::editor::LevelPackFile> pack_;
    std::unique_ptr<zb::levels::CheckPlatform> platform_;
};

struct Replay {
    bool completed = false;  // the level ended at the exit
    int frames = 0;          // frames played
    int outside_reach = -1;  // the first frame whose place the reach check ruled out
};

// Plays `route` on a fresh build of `item`, frame by frame as the search does.
Replay replay(const std::string& item, const zb::solver::Route& route);

// The editor's limits on a few threads: ctest runs several tests at once, and the answer does
// not depend on the number.
zb::solver::SearchLimits test_limits();

// Sets the port as the search does for one frame.
void show_port(zb::Game& g, zb::solver::Port p);

}  // namespace zbtest
