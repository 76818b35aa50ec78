// The level checker: decodes a level item with the game's own level builder and rejects
// what would break the game or leave the level impossible to finish.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/game.h"

namespace zb::levels {

class CheckPlatform;

struct LevelReport {
    std::string where;  // "levels.zb level 3" or a source path
    std::vector<std::string> problems;
};

// A problem and the cells (column, row) it is about; none when it is about the whole level.
struct LevelProblem {
    std::string text;
    std::vector<std::pair<int, int>> cells;
    bool unplayable = false;  // the game cannot even start the level
};

// Problems of one level item (without line end); empty when the level is sound.
std::vector<std::string> check_level_item(const std::string& item);
// The same on a checking platform kept between calls, as an editor checks after each change.
std::vector<LevelProblem> find_level_problems(CheckPlatform& platform, const std::string& item);

// Every item of a level file, read as the game reads file 1.
std::vector<LevelReport> check_level_file(const std::string& path);

// The checks on a game whose cells build_level_cells has just decoded. player_x and exit_x
// held -1 before the decoding, so a level without start or exit shows.
std::vector<std::string> check_decoded_level(const Game& g);
std::vector<LevelProblem> decoded_level_problems(const Game& g);

}  // namespace zb::levels
