// The settings file and the two command lines it leads to.
#pragma once

#include <string>
#include <string_view>

#include "game/game.h"

namespace zb {

inline constexpr std::string_view kMusicStopCommand = "music /stop";

// Sets music_on, show_score and music_file_name from the first item of "setup.zb".
void read_setup_file(Game& g);

// The start command: the file name goes in as it stands, no blank added or removed.
std::string music_play_command(const Game& g);

}  // namespace zb
