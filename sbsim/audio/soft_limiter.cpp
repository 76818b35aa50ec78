#include "sbsim/audio/soft_limiter.h"

#include <cmath>

namespace sbsim {

void soft_limit(float* samples, std::size_t count) {
    constexpr float room = 1.0f - limiter_knee;
    for (std::size_t i = 0; i < count; ++i) {
        const float x = samples[i], size = std::fabs(x);
        if (size <= limiter_knee) continue;
        // Same value and slope at the knee, approaching full scale without reaching it.
        const float bent = limiter_knee + room * std::tanh((size - limiter_knee) / room);
        samples[i] = std::copysign(bent, x);
    }
}

}  // namespace sbsim
