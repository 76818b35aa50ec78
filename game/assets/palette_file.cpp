#include "game/assets/palette_file.h"

#include <string>

#include "game/file_names.h"
#include "game/platform/failure.h"

namespace zb {
namespace {

constexpr int kFileEntries = 252;

// A level is stored as the character whose code is level + 100.
float level_at(const std::string& s, std::size_t position) {
    if (position > s.size()) {
        fail("pal.stp: item ends before character " + std::to_string(position));
    }
    return float(static_cast<unsigned char>(s[position - 1])) - 100;
}

}  // namespace

void load_palette_file(Game& g) {
    g.pf.open_text_file(kPaletteFile, 1);
    const std::string s = g.pf.read_line(1);
    // Each entry is set as soon as it is read, so a later bad triplet leaves earlier ones set.
    float value = 0;
    for (int e = 1; e <= kFileEntries; ++e) {
        const std::size_t last = 3 * std::size_t(e);
        const float red = level_at(s, last - 2);
        const float green = level_at(s, last - 1);
        const float blue = level_at(s, last);
        value = red + 256 * green + 65536 * blue;
        g.pf.set_palette(float(e), value);
    }
    g.pf.close_all_files();
    for (int e = 253; e <= 255; ++e) g.pf.set_palette(float(e), value);
}

}  // namespace zb
