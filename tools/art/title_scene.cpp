/*
 * Reads blocks of full-width text rows into art.scene, keyed by screen row, and later paints them
 * into the picture through the legend. Parsing settles the row numbers and widths, and draw_scene
 * indexes by them without checking again. Characters missing from the legend are found only while
 * drawing.
 */
#include "tools/art/title_scene.h"

namespace zb::art {

namespace {

bool ends_block(const std::string& line) {
    std::size_t first = line.find_first_not_of(" \t");
    // A row whose first visible character is '#' therefore ends the block, even if the legend
    // defines '#'.
    return first == std::string::npos || line[first] == '#';
}

}  // namespace

bool parse_scene_rows(const std::vector<std::string>& lines, std::size_t& i, int top,
                      const std::string& where, ArtSource& art, std::string& error) {
    auto fail = [&](std::size_t line, const std::string& what) {
        error = where + ":" + std::to_string(line + 1) + ": " + what;
        return false;
    };
    if (top < kSceneTop)
        return fail(i, "scene starts above row " + std::to_string(kSceneTop) +
                           ", where the title letters fall");
    // The header's index is kept so that an empty block is reported there, after `i` has moved on.
    std::size_t header = i++;
    int row = top;
    for (; i < lines.size() && !ends_block(lines[i]); ++i, ++row) {
        if (row >= kPictureHeight)
            return fail(i, "scene reaches past the last row of the screen, " +
                               std::to_string(kPictureHeight - 1));
        if (int(lines[i].size()) != kPictureWidth)
            return fail(i, "scene row has " + std::to_string(lines[i].size()) +
                               " characters, needs " + std::to_string(kPictureWidth));
        SceneRow scene_row{where + ":" + std::to_string(i + 1), lines[i]};
        // emplace leaves an existing row alone and returns it, so the message can name where the
        // row was first given, even in an earlier block.
        auto [at, added] = art.scene.emplace(row, scene_row);
        if (!added)
            return fail(
                i, "scene row " + std::to_string(row) + " already given at " + at->second.where);
    }
    if (row == top) return fail(header, "scene has no rows");
    return true;
}

bool draw_scene(const ArtSource& art, std::vector<uint8_t>& picture, std::string& error) {
    for (const auto& [row, scene_row] : art.scene) {
        for (int x = 0; x < kPictureWidth; ++x) {
            char c = scene_row.text[x];
            uint8_t index = 0;  // '_', as in images: nothing drawn
            if (c != '_') {
                auto found = art.legend.find(c);
                if (found == art.legend.end()) {
                    error = scene_row.where + ": '" + std::string(1, c) + "' is not in the legend";
                    return false;
                }
                index = static_cast<uint8_t>(found->second);
            }
            // The picture must already have its full size. '_' overwrites with 0, and rows painted
            // before a failure stay painted.
            picture[std::size_t(row) * kPictureWidth + x] = index;
        }
    }
    return true;
}

}  // namespace zb::art
