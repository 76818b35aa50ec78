/*
 * Moves the player figure sideways by the signed walk_speed, one step per call, and stops it at a
 * Solid cell in either its top or its bottom row. One draw erases the figure and the next shows
 * it, so position and frame may change only between the two.
 */
#include "game/play/walking.h"

#include "game/assets/player_figure.h"
#include "game/numeric.h"
#include "game/play/probes.h"

namespace zb {
namespace {

bool solid_in_column(Game& g, int column) {
    return cell_kind(g, column, top_row(g)) == CellKind::Solid ||
           cell_kind(g, column, bottom_row(g)) == CellKind::Solid;
}

}  // namespace

void walk_right(Game& g) {
    ShellState& s = g.shell;
    float target = s.player_x + g.play.walk_speed;
    // The leading edge lies one column past the target's own cell, so a blocked figure snaps to
    // the cell just before the wall.
    int c = cell_of(target) + 1;
    if (solid_in_column(g, c)) {
        draw_player_figure(g);
        s.player_x = pixel_of(cell_of(target));
        g.play.walk_speed = 0;
        draw_player_figure(g);
        return;
    }
    draw_player_figure(g);
    s.player_x = target;
    if (s.figure_frame != kRidingFrame) s.figure_frame = next_walking_frame(s.figure_frame);
    draw_player_figure(g);
}

void walk_left(Game& g) {
    ShellState& s = g.shell;
    // A step to the left needs a negative walk_speed.
    float target = s.player_x + g.play.walk_speed;
    int c = cell_of(target);
    if (solid_in_column(g, c)) {
        // Snaps from the position before the step, unlike walk_right.
        draw_player_figure(g);
        s.player_x = pixel_of(cell_of(s.player_x));
        g.play.walk_speed = 0;
        draw_player_figure(g);
        return;
    }
    draw_player_figure(g);
    s.player_x = target;
    if (s.figure_frame != kRidingFrame) s.figure_frame = previous_walking_frame(s.figure_frame);
    draw_player_figure(g);
}

void push_back(Game& g) {
    draw_player_figure(g);
    g.shell.player_x += 5 * g.play.recoil_dir;
    draw_player_figure(g);
    g.play.recoil_pending = 0;
}

}  // namespace zb
