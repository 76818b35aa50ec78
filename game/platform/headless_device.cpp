/*
 * Moves the clock one step per wait, without sleeping, and gives the new step to the harness.
 * attach must come first, so that step 0's keys are in before the first wait handles that step's
 * pictures and limit.
 */
#include "game/platform/headless_device.h"

#include "game/platform/platform.h"

namespace zb {

void HeadlessDevice::attach(Platform& platform) {
    harness_.begin(platform);
}

void HeadlessDevice::wait(Platform& platform, WaitKind kind) {
    if (!waited_) {
        waited_ = true;
        harness_.before_first_wait(platform);
    }
    if (kind == WaitKind::Key && !harness_.has_tick_limit() && harness_.script_ended() &&
        !platform.keyboard().repeating())
        throw RunStopped{124, "waiting for a key after the last key of the script (tick " +
                                  std::to_string(step_) + ")"};
    ++step_;
    harness_.step_reached(platform, step_);
}

}  // namespace zb
