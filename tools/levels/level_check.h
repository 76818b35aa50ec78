// The level checker: decodes a level item with the game's own level builder and rejects
// what would break the game or leave the level impossible to finish.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"

namespace zb::levels {

struct LevelReport {
    std::string where;  // "levels.zb level 3" or a source path
    std::vector<std::string> problems;
};

// Problems of one level item (without line end); empty when the level is sound.
std::vector<std::string> check_level_item(const std::string& item);

// Every item of a level file, read as the game reads file 1.
std::vector<LevelReport> check_level_file(const std::string& path);

// The checks on a game whose cells build_level_cells has just decoded. player_x and exit_x
// held -1 before the decoding, so a level without start or exit shows.
std::vector<std::string> check_decoded_level(const Game& g);

}  // namespace zb::levels
