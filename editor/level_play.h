// A level played in the editor's window by the game's own play loop, from its start
// position: by the player's keys, or by a route (a recording or the solver's), frame by
// frame. F10 or a close of the window ends it and returns to the editor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/temp_file.h"
#include "game/game.h"

namespace zb::editor {

// What the keyboard port showed in each frame of a play.
using PortRecord = std::vector<uint8_t>;

struct PlayResult {
    bool completed = false;  // the level ended without a restart
    bool at_exit = false;    // ... with the figure on the open exit, not by the skip chord
    int frames = 0;
    int restarts = 0;
    PortRecord record;
};

// A one-level pack holding `item`, for the game's level reader; removed with the object.
// Throws std::runtime_error when the temporary folder cannot take it.
class LevelPackFile {
  public:
    explicit LevelPackFile(const std::string& item) : file_("zabrik-edit", item + "\r\n") {}
    const std::string& path() const { return file_.path(); }

  private:
    files::TempFile file_;
};

// g has its images and palette. With `route`, the port shows the route's value in each frame
// and the play ends at its first restart; a recording ends with its last frame, a solver's
// route holds its last value after. Live keys other than F10 and Esc are ignored then.
// With `from`, the figure stands in that cell (column, row) at the first frame instead of
// entering at the start: a try of one part of a level, which a restart ends.
enum class RouteEnd { Stops, Holds };
PlayResult play_level(Game& g, const std::string& item, const PortRecord* route,
                      RouteEnd end = RouteEnd::Stops,
                      std::optional<std::pair<int, int>> from = std::nullopt);

}  // namespace zb::editor
