// Readable level sources: a 17 x 10 map of characters, a legend that names tile codes, and
// an optional grid of overlay digits. See data/levels/README.md for the format.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zb::levels {

struct LevelSource {
    std::string path;  // for messages
    std::string title;
    std::vector<std::string> map;       // 10 rows of 17 characters, top row first
    std::vector<std::string> overlays;  // empty, or 10 rows of 17 characters
    std::map<char, int> legend;         // character -> tile code
};

// The legend every level starts from; a level's "legend" lines add to it or change it.
const std::map<char, int>& default_legend();

// Tile code of a tile name of the game's tile table, or -1.
int tile_code_by_name(const std::string& name);

// Parses one source. Returns false with a message "path:line: what" on a malformed source.
bool parse_level_source(const std::string& path, const std::string& text, LevelSource& out,
                        std::string& error);

// The level item: one byte per cell (code + 100), column by column from the top, each
// followed by its overlay digit if it has one. No line end.
std::string encode_level(const LevelSource& level);

}  // namespace zb::levels
