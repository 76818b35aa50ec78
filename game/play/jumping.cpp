/*
 * Moves the figure upwards, in jumps and on lift rides, which share rise_speed and rise_step and
 * differ by figure_frame. A jump loses 1 of speed a frame, while a ride gains speed up to its top
 * and ends when the Drag below runs out.
 */
#include "game/assets/player_figure.h"
#include "game/numeric.h"
#include "game/play/probes.h"
#include "game/play/vertical_motion.h"

namespace zb {

namespace {
constexpr float kJumpSpeed = 10;
constexpr float kRideStartSpeed = 2, kRideTopSpeed = 3;

void end_ride(Game& g) {
    g.shell.figure_frame = kStandingFrame;
    g.play.lift_state = PlayState::kNoLift;
}
}  // namespace

void try_jump(Game& g) {
    PlayState& p = g.play;
    if (p.rise_speed != 0 || p.fall_speed != 0 || g.shell.figure_frame == kRidingFrame) return;
    if (!either_column_holds(g, top_row(g) + 1)) return;
    if (!on_whole_row(g)) return;
    // The speeds 10, 9 and so on down to 1 add up to a jump of 55 pixels if nothing stops it.
    p.rise_speed = kJumpSpeed;
}

void rise_step(Game& g) {
    ShellState& s = g.shell;
    PlayState& p = g.play;
    int rc = cell_of(s.player_y - p.rise_speed);
    // Only Solid stops a rise, so the figure passes up through a Ledge. From y = 50 at speed 10 it
    // would reach row 2; if that is Solid, it stops at 48.
    if (either_column_is(g, rc, CellKind::Solid)) {
        draw_player_figure(g);
        s.player_y = pixel_of(cell_of(s.player_y));
        p.rise_speed = 0;
        if (s.figure_frame == kRidingFrame) end_ride(g);
        draw_player_figure(g);
        return;
    }
    draw_player_figure(g);
    s.player_y -= p.rise_speed;
    if (s.figure_frame == kRidingFrame) {
        if (p.rise_speed < kRideTopSpeed) p.rise_speed += 1;
    } else {
        p.rise_speed -= 1;
    }
    // The ride lasts while Drag lies below the figure's top row; the figure keeps its speed
    // and slows down as in a jump from the next frame on.
    if (s.figure_frame == kRidingFrame && !either_column_is(g, top_row(g) + 1, CellKind::Drag)) {
        end_ride(g);
    }
    draw_player_figure(g);
}

void start_lift_ride(Game& g) {
    g.play.lift_state = PlayState::kLiftRiding;
    // This drawing must come before figure_frame changes, since it takes the old picture off with
    // the frame it was drawn in.
    draw_player_figure(g);
    g.shell.figure_frame = kRidingFrame;
    g.play.fall_speed = 0;
    g.play.rise_speed = kRideStartSpeed;
    draw_player_figure(g);
}

}  // namespace zb
