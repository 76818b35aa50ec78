#include "game/assets/image_bank.h"
#include "game/play/level_objects.h"
#include "game/play/probes.h"

namespace zb {

namespace {

constexpr int kFacingLeft = 12, kFacingRight = 13;
constexpr float kPatrollerStep = 4;
constexpr float kTouchReach = 13;

void step_left(Game& g, Patroller& p) {
    put_bank_image(g, kFacingLeft, p.x, p.y);
    p.x -= kPatrollerStep;
    put_bank_image(g, kFacingLeft, p.x, p.y);
}

void step_right(Game& g, Patroller& p) {
    put_bank_image(g, kFacingRight, p.x, p.y);
    p.x += kPatrollerStep;
    put_bank_image(g, kFacingRight, p.x, p.y);
}

// The twelve tests, in this order. A state set by one test is seen by the later tests of
// the same frame: at the end of a track the patroller decides and turns in one frame.
void update_state(Game& g, Patroller& p) {
    if (p.state == -1) p.state = 2;
    if (p.state == -2) p.state = 1;
    if (p.state == 7) {
        step_left(g, p);
        p.state = -2;
    }
    if (p.state == 5) {
        step_left(g, p);
        p.state = 7;
    }
    if (p.state == 3) {
        step_left(g, p);
        p.state = 5;
    }
    if (p.state == 8) {
        step_right(g, p);
        p.state = -1;
    }
    if (p.state == 6) {
        step_right(g, p);
        p.state = 8;
    }
    if (p.state == 4) {
        step_right(g, p);
        p.state = 6;
    }
    // States 1 and 2 stand on cell boundaries, so the columns are exact.
    if (p.state == 1) {
        if (cell_kind(g, cell_of(p.x) - 1, cell_of(p.y)) == CellKind::Drag) {
            p.state = 3;
            step_left(g, p);
        } else {
            p.state = 10;
        }
    }
    if (p.state == 2) {
        if (cell_kind(g, cell_of(p.x) + 1, cell_of(p.y)) == CellKind::Drag) {
            p.state = 4;
            step_right(g, p);
        } else {
            p.state = 11;
        }
    }
    if (p.state == 10) {
        put_bank_image(g, kFacingRight, p.x, p.y);
        put_bank_image(g, kFacingLeft, p.x, p.y);
        p.state = 2;
    }
    if (p.state == 11) {
        put_bank_image(g, kFacingLeft, p.x, p.y);
        put_bank_image(g, kFacingRight, p.x, p.y);
        p.state = 1;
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
