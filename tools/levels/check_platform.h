// A game on the headless device for the level tools: the playfield frame marked, and an
// image bank of blank images of the real sizes, so that the level builder runs unchanged
// without a picture file.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/platform.h"

namespace zb::levels {

class CheckPlatform {
  public:
    CheckPlatform();
    Game& game() { return game_; }
    // Every item of a level file, read through file 1 as the game reads it.
    std::vector<std::string> read_items(const std::string& path);

  private:
    Harness harness_;
    HeadlessDevice device_;
    Platform platform_;
    Game game_;
};

}  // namespace zb::levels
