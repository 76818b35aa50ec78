/*
 * Starts falls and carries them out frame by frame: check_support gives an unsupported figure at
 * rest a speed of 1, and fall_step then moves it and speeds it up to 8. The figure is drawn before
 * and after each move, the first time to take it off its old place.
 */
#include "game/assets/player_figure.h"
#include "game/numeric.h"
#include "game/play/probes.h"
#include "game/play/vertical_motion.h"

namespace zb {

namespace {
constexpr float kTerminalFall = 8;
constexpr float kDragBraking = 2;
}  // namespace

void check_support(Game& g) {
    PlayState& p = g.play;
    if (p.fall_speed == 0 && p.rise_speed == 0 && !either_column_holds(g, top_row(g) + 1)) {
        p.fall_speed = 1;
    }
    // A figure never rests between two rows.
    if (p.fall_speed == 0 && p.rise_speed == 0 && !on_whole_row(g)) p.fall_speed = 1;
}

void fall_step(Game& g) {
    ShellState& s = g.shell;
    PlayState& p = g.play;
    int r = cell_of(s.player_y + p.fall_speed) + 1;
    bool landing = either_column_holds(g, r);
    // From y = 44 at speed 6 the top passes from row 2 to row 3; if row 4 holds, the figure is set
    // to 48.
    bool enters_new_row = cell_of(s.player_y) < cell_of(s.player_y + p.fall_speed);
    if (landing && enters_new_row) {
        draw_player_figure(g);
        s.player_y = pixel_of(cell_of(s.player_y)) + kCellSize;
        p.fall_speed = 0;
        draw_player_figure(g);
        return;
    }
    if (landing) {
        // Already overlapping row r: a figure lands only by crossing onto a holding row.
        draw_player_figure(g);
        s.player_y += p.fall_speed;
        if (p.fall_speed < kTerminalFall) p.fall_speed += 1;
        draw_player_figure(g);
        return;
    }
    draw_player_figure(g);
    s.player_y += p.fall_speed;
    int ahead = cell_of(s.player_y + p.fall_speed) + 1;
    // Braking takes 2 and the next line gives back 1, so a fast fall through Drag slows by 1 a
    // frame until it alternates between 2 and 3.
    if (either_column_is(g, ahead, CellKind::Drag) && p.fall_speed > kDragBraking) {
        p.fall_speed -= kDragBraking;
    }
    if (p.fall_speed < kTerminalFall) p.fall_speed += 1;
    draw_player_figure(g);
}

}  // namespace zb
