/*
 * Moves palette entry 2 one level a frame towards the end that dim_mode selects. Green and blue
 * change together, but only blue is tested against the ends, so their difference stays constant.
 */
#include "game/play/frame_steps.h"

namespace zb {

namespace {
void set_colour2(Game& g) {
    g.pf.set_palette(2, 256 * g.shell.colour2_green + 65536 * g.shell.colour2_blue);
}
}  // namespace

void fade_colour2(Game& g) {
    ShellState& s = g.shell;
    float dim_mode = g.levels.dim_mode;
    if (dim_mode == 1 && s.colour2_blue > ShellState::kColour2DimBlue) {
        s.colour2_blue -= 1;
        s.colour2_green -= 1;
        set_colour2(g);
    }
    if (dim_mode == 0 && s.colour2_blue < ShellState::kColour2LitBlue) {
        s.colour2_blue += 1;
        s.colour2_green += 1;
        set_colour2(g);
    }
}

}  // namespace zb
