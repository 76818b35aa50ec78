/*
 * Runs the game on a clock that moves one step per wait. The harness supplies what happens at each
 * step: attach gives it step 0, the first wait lets it finish step 0, and later steps follow the
 * increment. A run ends by an exception thrown out of wait.
 */
#include "game/platform/headless_device.h"

#include <algorithm>

#include "game/platform/failure.h"
#include "game/platform/platform.h"
#include "game/platform/timing.h"

namespace zb {

void HeadlessDevice::attach(Platform& platform) {
    harness_.begin(platform);
}

void HeadlessDevice::wait(Platform& platform, WaitKind kind) {
    if (!waited_) {
        waited_ = true;
        harness_.before_first_wait(platform);
    }
    if (!harness_.has_tick_limit() && harness_.script_ended()) {
        if (kind == WaitKind::Key && !platform.keyboard().repeating())
            throw RunStopped{124, "waiting for a key after the last key of the script (tick " +
                                      std::to_string(step_) + ")"};
        // Play never waits for a key: it would run on for ever, tracing every frame.
        if (harness_.ends_play_after_script() &&
            step_ >= harness_.last_script_tick() + kScriptEndGrace)
            throw RunStopped{124, "waiting for a key after the last key of the script (tick " +
                                      std::to_string(harness_.last_script_tick()) +
                                      "): play went on to tick " + std::to_string(step_)};
    }
    // Moved before the harness is called, so clock_step() already gives the new step while that
    // step is served.
    ++step_;
    harness_.step_reached(platform, step_);
    // A close comes after the step's keys; when deliver_close_request() returns true the run goes
    // on.
    if (std::find(closes_.begin(), closes_.end(), step_) != closes_.end() &&
        !platform.deliver_close_request())
        throw QuitRequested{};
}

}  // namespace zb
