/*
 * Plays a short hop of the player figure in two loops of its own, a rise and then a drop, each
 * frame pacing itself through end_hop_frame. The figure must be on screen on entry, because each
 * draw toggles it.
 */
#include "game/assets/player_figure.h"
#include "game/numeric.h"
#include "game/platform/timing.h"
#include "game/play/play_trace.h"
#include "game/play/probes.h"
#include "game/play/vertical_motion.h"

namespace zb {

namespace {
constexpr float kHopSpeed = 5;
constexpr float kHopTerminalFall = 10;

void end_hop_frame(Game& g, float t0) {
    trace_play_frame(g, "hop", g.pf.clock_step());
    g.pf.wait_since(t0, kFrameDelay);
}
}  // namespace

void restart_hop(Game& g) {
    ShellState& s = g.shell;
    PlayState& p = g.play;
    // With nothing in the way the rise covers 5 + 4 + 3 + 2 + 1 = 15 pixels in five frames; a
    // Solid cell ends it early.
    p.rise_speed = kHopSpeed;
    while (p.rise_speed != 0) {
        float t0 = g.pf.timer_seconds();
        int rc = cell_of(s.player_y - p.rise_speed);
        draw_player_figure(g);
        if (either_column_is(g, rc, CellKind::Solid)) {
            s.player_y = pixel_of(cell_of(s.player_y));
            p.rise_speed = 0;
        } else {
            s.player_y -= p.rise_speed;
            p.rise_speed -= 1;
        }
        draw_player_figure(g);
        end_hop_frame(g, t0);
    }
    // Only Solid stops the drop; the figure vanishes there.
    p.fall_speed = 1;
    while (p.fall_speed != 0) {
        float t0 = g.pf.timer_seconds();
        int r = cell_of(s.player_y + p.fall_speed) + 1;
        draw_player_figure(g);
        if (either_column_is(g, r, CellKind::Solid)) {
            // player_y is not aligned here, it stays where the last free step left it.
            p.fall_speed = 0;
        } else {
            s.player_y += p.fall_speed;
            if (p.fall_speed < kHopTerminalFall) p.fall_speed += 1;
            draw_player_figure(g);
        }
        end_hop_frame(g, t0);
    }
}

}  // namespace zb
