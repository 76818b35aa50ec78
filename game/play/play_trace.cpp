/*
 * Passes a frame's phase, starting clock step and play variables to the platform's trace.
 * run_play_frame calls it after the frame's work and before the wait, so the values are those the
 * frame leaves behind.
 */
#include "game/play/play_trace.h"

namespace zb {

void trace_play_frame(Game& g, std::string_view phase, int64_t start_tick) {
    const ShellState& s = g.shell;
    const PlayState& p = g.play;
    // The names are separate strings, so renaming a field does not rename its entry in the trace.
    g.pf.trace_frame(phase, start_tick,
                     {
                         {"level_number", s.level_number},
                         {"player_x", s.player_x},
                         {"player_y", s.player_y},
                         {"figure_frame", s.figure_frame},
                         {"walk_speed", p.walk_speed},
                         {"rise_speed", p.rise_speed},
                         {"fall_speed", p.fall_speed},
                         {"score", s.score},
                         {"shown_score", s.shown_score},
                         {"boots_left", g.levels.boots_left},
                         {"restart_requested", p.restart_requested},
                         {"lift_state", p.lift_state},
                         {"steer_lock", p.steer_lock},
                     });
}

}  // namespace zb
