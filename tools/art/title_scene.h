// The scene under the title: full-width rows at the bottom of the picture. The game never
// cuts images there and never clears them before the menu, so they show on the title screen
// exactly as the picture holds them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/art/art_source.h"

namespace zb::art {

// The title letters fall and bounce by exclusive-or down to row 104; anything they pass over
// would mix with them, so the scene keeps a margin below.
constexpr int kSceneTop = 109;

// The rows of a "scene ROW" block whose header is lines[i]; leaves i after the block, which
// ends at a blank or comment line or at the end of the file.
bool parse_scene_rows(const std::vector<std::string>& lines, std::size_t& i, int top,
                      const std::string& where, ArtSource& art, std::string& error);

// Paints the scene rows into the picture.
bool draw_scene(const ArtSource& art, std::vector<uint8_t>& picture, std::string& error);

}  // namespace zb::art
