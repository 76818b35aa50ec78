/*
 * Applies the effects of the cells under the figure's box: a position is turned into one, two or
 * four cells, and each acts by its kind and then by its extra. Collected things leave the map at
 * once, so a second touch finds nothing. Recoils, lift rides and restarts are only noted in
 * PlayState here; run_play_frame serves them after all cells have been touched.
 */
#include "game/play/cell_effects.h"

#include "game/assets/image_bank.h"
#include "game/numeric.h"
#include "game/play/probes.h"

namespace zb {

namespace {

constexpr float kBoostRise = 2;

bool on_cell_boundary(float v) {
    return to_whole(v) % kCellSize == 0;
}

void touch_lift(Game& g, int column, int row) {
    PlayState& p = g.play;
    float px = pixel_of(column), py = pixel_of(row);
    // During a ride a further lift is used up without a new ride; while one is requested it
    // stays for later.
    if (p.lift_state == PlayState::kLiftRiding) {
        cell_kind(g, column, row) = CellKind::Drag;
        put_bank_image(g, BankImage::Lift, px, py);
    }
    // The first lift touched is marked and used up; start_lift_ride begins the ride later in the
    // same frame. A second lift cell touched before that finds kLiftTouched and stays in the map.
    if (p.lift_state == PlayState::kNoLift) {
        p.lift_state = PlayState::kLiftTouched;
        cell_kind(g, column, row) = CellKind::Drag;
        put_bank_image(g, BankImage::Lift, px, py);
    }
}

void collect_boot(Game& g, int column, int row) {
    LevelsState& lv = g.levels;
    float px = pixel_of(column), py = pixel_of(row);
    put_bank_image(g, BankImage::Boot, px, py);
    // At 0, run_play_frame opens the exit in this same frame.
    lv.boots_left -= 1;
    cell_kind(g, column, row) = CellKind::Empty;
    // The Drag hidden by the boot returns, so rides, braking falls and patrollers find an unbroken
    // track.
    if (cell_extra(g, column, row) == CellExtra::DragUnderBoot) {
        cell_extra(g, column, row) = CellExtra::NoExtra;
        cell_kind(g, column, row) = CellKind::Drag;
    }
    // The list starts at 1 and keeps its length; a collected boot is marked, not removed.
    for (int k = 1; k <= to_whole(lv.boot_count); ++k) {
        if (lv.boots[k].x == px && lv.boots[k].y == py) {
            lv.boots[k].x = 0;  // the sparkle no longer picks it
            break;
        }
    }
    g.shell.score += kBootPoints;
}

}  // namespace

void touch_cells(Game& g, float x, float y) {
    int c = cell_of(x), r = cell_of(y);
    bool whole_x = on_cell_boundary(x), whole_y = on_cell_boundary(y);
    // With 16-pixel cells, (20, 40) lies across columns 1 and 2 and rows 2 and 3, so four cells
    // are touched. On a boundary the box ends where the next cell begins, and that neighbour is
    // left alone.
    if (!whole_x && !whole_y) {
        touch_cell(g, c, r);
        touch_cell(g, c + 1, r);
        touch_cell(g, c + 1, r + 1);
        touch_cell(g, c, r + 1);
    } else if (!whole_x) {
        touch_cell(g, c + 1, r);
        touch_cell(g, c, r);
    } else if (!whole_y) {
        touch_cell(g, c, r);
        touch_cell(g, c, r + 1);
    } else {
        touch_cell(g, c, r);
    }
}

void touch_cell(Game& g, int column, int row) {
    PlayState& p = g.play;
    switch (cell_kind(g, column, row)) {
        case CellKind::Solid:
            // Only a flag is set, so several Solid cells cause one push_back.
            if (p.recoil_dir != 0) p.recoil_pending = 1;
            break;
        case CellKind::Lift:
            touch_lift(g, column, row);
            break;
        case CellKind::Deadly:
            p.restart_requested = 1;
            break;
        case CellKind::Bonus:
            put_bank_image(g, BankImage::Gem, pixel_of(column), pixel_of(row));
            cell_kind(g, column, row) = CellKind::Empty;
            g.shell.score += kBonusPoints;
            break;
        case CellKind::Boot:
            collect_boot(g, column, row);
            break;
        default:
            break;
    }
    // At most one boost per frame, whatever the figure is doing.
    if (p.boost_used == 0 && cell_extra(g, column, row) == CellExtra::Boost) {
        // The fall is cancelled before the boost is added, and an existing rise is kept: 3 becomes
        // 5.
        p.fall_speed = 0;
        p.boost_used = 1;
        p.rise_speed += kBoostRise;
    }
}

}  // namespace zb
