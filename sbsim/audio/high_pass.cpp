#include "sbsim/audio/high_pass.h"

#include <cmath>
#include <numbers>

namespace sbsim {

namespace {
// Below this the filter's decaying state is dropped: it is far under the 16-bit step, and
// denormal numbers would slow the audio thread down.
constexpr double negligible = 1e-10;
}  // namespace

HighPass::HighPass(int rate, int channels, double corner_hz) : channels_(channels) {
    // The bilinear transform of the analogue prototype, Q = 1/sqrt(2).
    const double k = std::tan(std::numbers::pi * corner_hz / rate);
    const double q = std::numbers::sqrt2 / 2;
    const double norm = 1 / (1 + k / q + k * k);
    b0_ = norm;
    a1_ = 2 * (k * k - 1) * norm;
    a2_ = (1 - k / q + k * k) * norm;
}

void HighPass::reset() {
    history_ = {};
}

void HighPass::process(float* interleaved, std::size_t frames) {
    const auto ch = static_cast<std::size_t>(channels_);
    for (std::size_t c = 0; c < ch; ++c) {
        History h = history_[c];
        for (std::size_t f = 0; f < frames; ++f) {
            float& sample = interleaved[f * ch + c];
            const double x = sample;
            double y = b0_ * (x - 2 * h.x1 + h.x2) - a1_ * h.y1 - a2_ * h.y2;
            if (std::fabs(y) < negligible) y = 0;
            h.x2 = h.x1, h.x1 = x, h.y2 = h.y1, h.y1 = y;
            sample = static_cast<float>(y);
        }
        history_[c] = h;
    }
}

}  // namespace sbsim
