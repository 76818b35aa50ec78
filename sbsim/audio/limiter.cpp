#include "sbsim/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace sbsim {

namespace {
// Closer to 1 than this, the released gain is 1: far under what a 16-bit sample shows.
constexpr double negligible = 1e-7;
}  // namespace

Limiter::Limiter(int rate)
    : delay_(std::max<std::size_t>(1, std::size_t(limiter_lookahead_seconds * rate))),
      release_(std::exp(-1.0 / (limiter_release_seconds * rate))),
      line_(2 * delay_, 0.0f),
      needs_(delay_ + 1),
      smoothed_(delay_ + 1, 1.0f),
      smoothed_sum_(double(delay_ + 1)) {}

void Limiter::process(const float* in, float* out, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        const float* x = in + 2 * f;
        float* y = out + 2 * f;
        quiet_in_ = x[0] == 0 && x[1] == 0 ? quiet_in_ + 1 : 0;
        if (resting_ && std::fabs(x[0]) <= limiter_threshold &&
            std::fabs(x[1]) <= limiter_threshold) {
            float* held = &line_[2 * at_];
            y[0] = held[0], y[1] = held[1];
            held[0] = x[0], held[1] = x[1];
            at_ = at_ + 1 == delay_ ? 0 : at_ + 1;
            ++frame_;
            continue;
        }
        process_frame(x, y);
    }
}

void Limiter::process_frame(const float* in, float* out) {
    const std::size_t window = delay_ + 1;
    if (resting_) {  // every gain of the window was 1
        resting_ = false;
        need_first_ = need_count_ = 0;
        std::fill(smoothed_.begin(), smoothed_.end(), 1.0f);
        smoothed_sum_ = double(window);
        released_ = 1;
        calm_ = 0;
    }
    const float peak = std::max(std::fabs(in[0]), std::fabs(in[1]));
    const float need = peak > limiter_threshold ? limiter_threshold / peak : 1.0f;
    // The smallest gain any frame of the window needs: kept in a ring of rising gains.
    auto at = [&](std::size_t i) -> Need& { return needs_[(need_first_ + i) % window]; };
    while (need_count_ > 0 && at(0).frame + window <= frame_) {
        need_first_ = (need_first_ + 1) % window;
        --need_count_;
    }
    while (need_count_ > 0 && at(need_count_ - 1).gain >= need) --need_count_;
    at(need_count_++) = {frame_, need};
    const float held = at(0).gain;
    double released = 1 - (1 - double(released_)) * release_;
    if (1 - released < negligible) released = 1;
    released_ = std::min(held, float(released));
    float& oldest = smoothed_[frame_ % window];
    smoothed_sum_ += double(released_) - double(oldest);
    oldest = released_;
    const auto gain = float(smoothed_sum_ / double(window));

    float* delayed = &line_[2 * at_];
    for (int c = 0; c < 2; ++c) {
        const float y = delayed[c] * gain;
        // The average reaches what the peak needs just as it leaves; this only mends rounding.
        out[c] = std::fabs(y) > limiter_threshold ? std::copysign(limiter_threshold, y) : y;
        delayed[c] = in[c];
    }
    at_ = at_ + 1 == delay_ ? 0 : at_ + 1;
    ++frame_;
    calm_ = need == 1 && released_ == 1 ? calm_ + 1 : 0;
    if (calm_ >= window) resting_ = true;
}

}  // namespace sbsim
