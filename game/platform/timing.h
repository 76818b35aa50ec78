// The game's clock, in steps of the PC timer. Nothing else in the program knows a number of
// milliseconds: devices count clock steps and convert with these.
#pragma once

#include <cmath>
#include <cstdint>

namespace zb {

// The PC's timer chip runs at 1193182 Hz and interrupts when its 16-bit counter wraps, every
// 65536 counts; each interrupt is one step of the time-of-day clock. So the clock steps
// 1193182 / 65536 = 18.2065 times a second, one step every 54.925 ms. (The sound driver's
// interface divides the round 1193180 Hz instead, sbsim::protocol::timer_clock_hz: its
// divisors are defined with that figure, and 2 in a million is far below anything heard.)
constexpr double kTimerInputHz = 1193182.0;
constexpr double kCountsPerStep = 65536.0;
constexpr double kStepsPerSecond = kTimerInputHz / kCountsPerStep;
constexpr double kSecondsPerStep = kCountsPerStep / kTimerInputHz;
constexpr double kSecondsPerDay = 86400.0;

constexpr double steps_to_seconds(int64_t steps) {
    return double(steps) * kSecondsPerStep;
}
// The step in progress at `seconds` after step 0 began.
inline int64_t seconds_to_step(double seconds) {
    return int64_t(std::floor(seconds * kStepsPerSecond));
}

// timer_seconds at a clock step: seconds since midnight, cut to hundredths, back to 0 at
// midnight. `day_start` is the time of day at step 0.
inline double time_of_day(double day_start, int64_t step) {
    double t = std::fmod(day_start + steps_to_seconds(step), kSecondsPerDay);
    if (t < 0) t += kSecondsPerDay;
    // The nudge keeps 0.29 from coming out as 0.28; just before midnight it reaches midnight.
    const double hundredths = std::floor(t * 100.0 + 1e-6);
    return hundredths >= kSecondsPerDay * 100.0 ? 0.0 : hundredths / 100.0;
}

// The wait of every animated frame: title, menu, play and the restart hop. timer_seconds
// moves only at clock steps, so a wait this short lasts until the clock's next step.
constexpr float kFrameDelay = 0.01f;

// How long a headless run without a tick limit plays on after its key script's last key: a
// minute of the clock.
constexpr int64_t kScriptEndGrace = int64_t(60 * kStepsPerSecond) + 1;

// Keyboard typematic repeat as a PC keyboard sets it at power-on: the first repeat after
// half a second, then 10.9 a second.
constexpr double kTypematicDelay = 0.5;
constexpr double kTypematicRate = 10.9;

}  // namespace zb
