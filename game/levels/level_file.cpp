/*
 * Holds the current level item as a string that is read by positions counted from 1.
 */
#include "game/levels/level_file.h"

#include <string>

#include "game/numeric.h"
#include "game/platform/failure.h"

namespace zb {

void read_level_line(Game& g) {
    // The builder peeks one byte past each tile, so 170 tiles without overlays still need a
    // position 171.
    g.levels.level_line = g.pf.read_line(kLevelFile) + "   ";
}

int level_byte(const Game& g, float pos) {
    long p = to_whole(pos);
    const std::string& line = g.levels.level_line;
    if (p < 1 || p > static_cast<long>(line.size())) {
        fail("level item too short: no byte " + std::to_string(p));
    }
    // Unsigned, because tile bytes go up to 141 and a signed char would turn those from 128 up
    // negative.
    return static_cast<unsigned char>(line[p - 1]);
}

}  // namespace zb
