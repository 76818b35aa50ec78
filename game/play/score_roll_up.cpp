#include "game/levels/score_display.h"
#include "game/numeric.h"
#include "game/play/frame_steps.h"

namespace zb {

void roll_up_score(Game& g) {
    ShellState& s = g.shell;
    if (!(s.score > s.shown_score)) return;
    draw_score(g, s.shown_score);
    // Closes at least half the gap and never passes score: a gap of 1 or 2 closes at once.
    s.shown_score = int_floor((s.shown_score + s.score) / 2) + 1;
    draw_score(g, s.shown_score);
}

}  // namespace zb
