#include "game/assets/image_bank.h"
#include "game/play/level_objects.h"
#include "game/play/probes.h"

namespace zb {

namespace {

using S = PatrollerState;

constexpr float kPatrollerStep = 4;
constexpr float kTouchReach = 13;

void step_left(Game& g, Patroller& p) {
    put_bank_image(g, BankImage::PatrollerLeft, p.x, p.y);
    p.x -= kPatrollerStep;
    put_bank_image(g, BankImage::PatrollerLeft, p.x, p.y);
}

void step_right(Game& g, Patroller& p) {
    put_bank_image(g, BankImage::PatrollerRight, p.x, p.y);
    p.x += kPatrollerStep;
    put_bank_image(g, BankImage::PatrollerRight, p.x, p.y);
}

// The tests run in this order, and a state set by one is seen by the later ones of the same
// frame: a patroller that has crossed a cell decides at once, and at the end of its track it
// decides and turns in one frame.
void update_state(Game& g, Patroller& p) {
    if (p.state == S::RightDone) p.state = S::FacingRight;
    if (p.state == S::LeftDone) p.state = S::FacingLeft;
    if (p.state == S::LeftStep3) {
        step_left(g, p);
        p.state = S::LeftDone;
    }
    if (p.state == S::LeftStep2) {
        step_left(g, p);
        p.state = S::LeftStep3;
    }
    if (p.state == S::LeftStep1) {
        step_left(g, p);
        p.state = S::LeftStep2;
    }
    if (p.state == S::RightStep3) {
        step_right(g, p);
        p.state = S::RightDone;
    }
    if (p.state == S::RightStep2) {
        step_right(g, p);
        p.state = S::RightStep3;
    }
    if (p.state == S::RightStep1) {
        step_right(g, p);
        p.state = S::RightStep2;
    }
    // Facing patrollers stand on cell boundaries, so the columns are exact.
    if (p.state == S::FacingLeft) {
        if (cell_kind(g, cell_of(p.x) - 1, cell_of(p.y)) == CellKind::Drag) {
            p.state = S::LeftStep1;
            step_left(g, p);
        } else {
            p.state = S::TurningRight;
        }
    }
    if (p.state == S::FacingRight) {
        if (cell_kind(g, cell_of(p.x) + 1, cell_of(p.y)) == CellKind::Drag) {
            p.state = S::RightStep1;
            step_right(g, p);
        } else {
            p.state = S::TurningLeft;
        }
    }
    if (p.state == S::TurningRight) {
        put_bank_image(g, BankImage::PatrollerRight, p.x, p.y);
        put_bank_image(g, BankImage::PatrollerLeft, p.x, p.y);
        p.state = S::FacingRight;
    }
    if (p.state == S::TurningLeft) {
        put_bank_image(g, BankImage::PatrollerLeft, p.x, p.y);
        put_bank_image(g, BankImage::PatrollerRight, p.x, p.y);
        p.state = S::FacingLeft;
    }
}

bool touches_figure(const Game& g, const Patroller& p) {
    float px = g.shell.player_x, py = g.shell.player_y;
    return p.x + kTouchReach > px && p.x < px + kTouchReach && p.y + kTouchReach > py &&
           p.y < py + kTouchReach;
}

}  // namespace

void move_patrollers(Game& g) {
    for (int i = 1; i <= to_whole(g.levels.patroller_count); ++i) {
        Patroller& p = g.levels.patrollers[i];
        update_state(g, p);
        if (touches_figure(g, p)) g.play.restart_requested = 1;
    }
}

}  // namespace zb
