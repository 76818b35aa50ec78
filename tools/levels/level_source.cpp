/*
 * Turns the readable text of a level into the byte string of a level item. The text is read line
 * by line into a LevelSource, where a small state, the grid being filled, decides whether a line
 * is map data or a statement. Sizes and characters are checked once the last line is in, because
 * the legend is complete only then. The encoder leans on those checks: it indexes rows and looks
 * up characters without testing them, so a LevelSource built by hand has to keep the same rules.
 */
#include "tools/levels/level_source.h"

#include <sstream>
#include <string_view>

#include "game/levels/tile_map.h"

namespace zb::levels {

namespace {

// Both sizes follow the game's interior bounds, but the error messages below spell out 17 and 10,
// so a change of the bounds has to reach them too.
constexpr int kColumns = kLastInteriorColumn - kFirstInteriorColumn + 1;  // 17
constexpr int kRows = kLastInteriorRow - kFirstInteriorRow + 1;           // 10

// Text of blanks alone gives an empty string, which the parser takes as a line to skip. Grid rows
// do not pass through here, since their blanks count as cells.
std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// Map rows may contain blanks, so only the line end is cut from them.
std::string strip_line_end(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

}  // namespace

// Built on the first call and shared afterwards. The parser copies it into each level, so a
// level's own legend lines do not leak into the next one. A name added here must exist in the tile
// table, because the lookup result is stored without a test.
const std::map<char, int>& default_legend() {
    static const std::map<char, int> legend = [] {
        const std::pair<char, const char*> names[] = {
            {'.', "backdrop"},       {',', "blank"},
            {'=', "ledge_a"},        {'-', "ledge_b"},
            {'_', "ledge_c"},        {'+', "ledge_d"},
            {'^', "raised_ledge_a"}, {'~', "raised_ledge_b"},
            {'"', "raised_ledge_c"}, {'#', "block_a"},
            {'%', "block_b"},        {'&', "block_c"},
            {':', "drag_a"},         {';', "drag_b"},
            {'<', "patroller_left"}, {'>', "patroller_right"},
            {'S', "start"},          {'X', "exit"},
            {'B', "boot"},           {'D', "boot_in_drag"},
            {'!', "deadly"},         {'E', "lift"},
            {'U', "boost"},          {'$', "bonus"},
            {'*', "twinkler"},       {'(', "dimmer_a"},
            {')', "dimmer_b"},       {'R', "right_pusher"},
            {'L', "left_pusher"},    {'a', "scenery_a"},
            {'b', "scenery_b"},      {'c', "scenery_c"},
            {'d', "scenery_d"},      {'e', "scenery_e"},
            {'f', "scenery_f"},      {'g', "scenery_g"},
            {'h', "scenery_h"},      {'i', "scenery_i"},
            {'j', "scenery_j"},      {'k', "scenery_k"},
            {'l', "scenery_l"},      {'m', "scenery_m"},
        };
        std::map<char, int> m;
        for (const auto& [c, name] : names) m[c] = tile_code_by_name(name);
        return m;
    }();
    return legend;
}

// A tile's code is its index in the table; if two entries shared a name, the lower code would win.
int tile_code_by_name(const std::string& name) {
    auto table = tile_table();
    for (size_t code = 0; code < table.size(); ++code) {
        if (name == table[code].name) return static_cast<int>(code);
    }
    return -1;
}

bool parse_level_source(const std::string& path, const std::string& text, LevelSource& out,
                        std::string& error) {
    // Starting from an empty source lets the caller reuse one object. After a failure it holds
    // whatever was read up to that point.
    out = LevelSource{};
    out.path = path;
    out.legend = default_legend();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::vector<std::string>* grid = nullptr;  // the block being read, if any
    // Returns false so that a caller can report and leave in one statement; it reads the line
    // number at the moment of the call.
    auto problem = [&](const std::string& what) {
        error = path + ":" + std::to_string(number) + ": " + what;
        return false;
    };

    while (std::getline(in, line)) {
        ++number;
        line = strip_line_end(line);
        // This test must stay ahead of the trimming and comment handling: '#' and blanks at the
        // start of a grid row are cells. The grid ends by its row count, so an empty line inside
        // it fails with a length of 0.
        if (grid && static_cast<int>(grid->size()) < kRows) {
            if (static_cast<int>(line.size()) != kColumns) {
                return problem("a grid row needs exactly 17 characters, this one has " +
                               std::to_string(line.size()));
            }
            grid->push_back(line);
            continue;
        }
        grid = nullptr;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t == "map:") {
            if (!out.map.empty()) return problem("second map");
            grid = &out.map;
        } else if (t == "overlays:") {
            if (!out.overlays.empty()) return problem("second overlays grid");
            grid = &out.overlays;
        } else if (t.rfind("title:", 0) == 0) {
            out.title = trim(std::string_view(t).substr(6));
        } else if (t.rfind("legend ", 0) == 0) {
            // legend C tile_name
            std::string rest = t.substr(7);
            // The character sits at a fixed place, so even a blank can be given a tile: with three
            // blanks after "legend", rest[0] is the blank to define and rest[1] the separator.
            if (rest.size() < 3 || rest[1] != ' ') return problem("expected: legend C tile_name");
            int code = tile_code_by_name(trim(std::string_view(rest).substr(2)));
            if (code < 0) return problem("no tile named '" + trim(rest.substr(2)) + "'");
            // A later definition replaces an earlier one and holds for the whole map, even for
            // rows above the legend line.
            out.legend[rest[0]] = code;
        } else {
            return problem("unexpected line: " + t);
        }
    }
    // Catches a missing map as well as a text that ends in the middle of one.
    if (static_cast<int>(out.map.size()) != kRows) {
        error = path + ": the map needs 10 rows under 'map:'";
        return false;
    }
    if (!out.overlays.empty() && static_cast<int>(out.overlays.size()) != kRows) {
        error = path + ": the overlays grid needs 10 rows";
        return false;
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            char ch = out.map[r][c];
            if (!out.legend.count(ch)) {
                error = path + ": map row " + std::to_string(r + 1) + " column " +
                        std::to_string(c + 1) + ": '" + std::string(1, ch) +
                        "' is not in the legend";
                return false;
            }
            if (!out.overlays.empty()) {
                char o = out.overlays[r][c];
                // The cast keeps characters above 127 from arriving as negative numbers where char
                // is signed.
                if (o != '.' && !overlay_row(static_cast<unsigned char>(o))) {
                    error = path + ": overlays row " + std::to_string(r + 1) + " column " +
                            std::to_string(c + 1) + ": '" + std::string(1, o) +
                            "' is neither '.' nor an overlay digit";
                    return false;
                }
            }
        }
    }
    return true;
}

// Columns form the outer loop because the item runs down each column in turn. It has 170 bytes
// plus one for each overlay. A character outside the legend would make at() throw, which the
// parser has ruled out.
std::string encode_level(const LevelSource& level) {
    std::string item;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            // Tile code 5 becomes byte 105; with overlay '3' the cell is 105 followed by 51.
            // Digits are 48 to 57, below the base of 100, so the two kinds of byte stay
            // distinguishable.
            item.push_back(static_cast<char>(kTileByteBase + level.legend.at(level.map[r][c])));
            if (!level.overlays.empty() && level.overlays[r][c] != '.') {
                item.push_back(level.overlays[r][c]);
            }
        }
    }
    return item;
}

}  // namespace zb::levels
