#include "game/play/play_loop.h"

#include "game/assets/player_figure.h"
#include "game/platform/key_drain.h"
#include "game/platform/timing.h"
#include "game/play/cell_effects.h"
#include "game/play/frame_steps.h"
#include "game/play/keys.h"
#include "game/play/level_objects.h"
#include "game/play/play_trace.h"
#include "game/play/vertical_motion.h"
#include "game/play/walking.h"

namespace zb {

namespace {

// The level ends without the frame's wait.
PlayOutcome end_level(Game& g, int64_t start_tick) {
    // After a restart the hop has already erased the figure.
    if (g.play.restart_requested == 0) draw_player_figure(g);
    trace_play_frame(g, "play", start_tick);
    return PlayOutcome::LevelEnded;
}

}  // namespace

PlayOutcome run_play_frame(Game& g) {
    Platform& pf = g.pf;
    ShellState& s = g.shell;
    PlayState& p = g.play;
    LevelsState& lv = g.levels;

    // The frame's wait counts from here, so the work below does not lengthen the frame.
    float t0 = pf.timer_seconds();
    int64_t start_tick = pf.clock_step();
    if (p.rise_speed == 0) p.steer_lock = 0;  // the arrows steer once the entry rise is over
    fade_colour2(g);

    // Play is steered by the port alone; the buffer is emptied so that keys never pile up.
    drain_key_buffer(pf);
    s.scan_code = static_cast<int16_t>(pf.read_scan_code());
    switch (act_on_scan_code(g)) {
        case KeyOutcome::Continue:
            break;
        case KeyOutcome::LevelCompleted:
            return end_level(g, start_tick);
        case KeyOutcome::LeaveGame:
            return PlayOutcome::LeaveGame;
    }

    // Walking, then the speed left for the next frame comes one closer to 0.
    if (p.walk_speed > 0) walk_right(g);
    if (p.walk_speed < 0) walk_left(g);
    if (p.walk_speed > 0) p.walk_speed -= 1;
    if (p.walk_speed < 0) p.walk_speed += 1;
    check_support(g);
    if (p.fall_speed > 0) fall_step(g);
    if (p.rise_speed > 0) rise_step(g);
    move_patrollers(g);
    animate_sparkle(g);

    // What the figure touches where it now stands: one boost a frame, one recoil at most.
    p.boost_used = 0;
    p.recoil_pending = 0;
    touch_cells(g, s.player_x, s.player_y);
    if (p.recoil_pending == 1) push_back(g);
    if (p.lift_state == PlayState::kLiftTouched) start_lift_ride(g);
    if (lv.boots_left == 0) open_exit(g);

    // The exit counts only when both coordinates are exactly its own, and after the last boot.
    if (s.player_x == lv.exit_x && s.player_y == lv.exit_y &&
        lv.boots_left == LevelsState::kExitOpen) {
        return end_level(g, start_tick);
    }
    // A restart asked for by a key, a patroller or a deadly cell ends the level with the hop.
    if (p.restart_requested == 1) {
        restart_hop(g);
        return end_level(g, start_tick);
    }

    run_pushers(g);
    roll_up_score(g);
    twinkle_step(g);
    trace_play_frame(g, "play", start_tick);
    pf.wait_since(t0, kFrameDelay);
    return PlayOutcome::Continue;
}

PlayOutcome run_play_loop(Game& g) {
    for (;;) {
        PlayOutcome outcome = run_play_frame(g);
        if (outcome != PlayOutcome::Continue) return outcome;
    }
}

}  // namespace zb
