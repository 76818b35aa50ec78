#include "sbsim/audio/high_pass.h"

#include <cmath>
#include <numbers>

namespace sbsim {

namespace {
// Below this the filter's decaying state is dropped: it is far under the 16-bit step, and
// denormal numbers would slow the audio thread down.
constexpr float negligible = 1e-10f;
}  // namespace

HighPass::HighPass(int rate, int channels, double corner_hz)
    : pole_(static_cast<float>(std::exp(-2 * std::numbers::pi * corner_hz / rate))),
      channels_(channels) {}

void HighPass::reset() {
    last_in_ = {};
    last_out_ = {};
}

void HighPass::process(float* interleaved, std::size_t frames) {
    const auto ch = static_cast<std::size_t>(channels_);
    for (std::size_t c = 0; c < ch; ++c) {
        float in = last_in_[c], out = last_out_[c];
        for (std::size_t f = 0; f < frames; ++f) {
            float& x = interleaved[f * ch + c];
            out = pole_ * (out + x - in);
            if (std::fabs(out) < negligible) out = 0;
            in = x;
            x = out;
        }
        last_in_[c] = in;
        last_out_[c] = out;
    }
}

}  // namespace sbsim
