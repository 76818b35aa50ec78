// A level played in the editor's window by the game's own play loop, from its start
// position: by the player's keys, or by a route (a recording or the solver's), frame by
// frame. F10 ends it and returns to the editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"

namespace zb::editor {

// What the keyboard port showed in each frame of a play.
using PortRecord = std::vector<uint8_t>;

struct PlayResult {
    bool completed = false;  // the figure walked into the open exit
    int frames = 0;
    int restarts = 0;
    PortRecord record;
};

// A one-level pack holding `item`, for the game's level reader; removed with the object.
class LevelPackFile {
  public:
    explicit LevelPackFile(const std::string& item);
    ~LevelPackFile();
    LevelPackFile(const LevelPackFile&) = delete;
    LevelPackFile& operator=(const LevelPackFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// g has its images and palette. With `route`, the port shows the route's value in each frame
// (the last one after its end) and the play ends at its first restart; live keys other than
// F10 and Esc are ignored.
PlayResult play_level(Game& g, const std::string& item, const PortRecord* route);

}  // namespace zb::editor
