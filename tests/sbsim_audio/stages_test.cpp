// The stages the sound passes on its way out: the high-pass and the soft limiter.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sbsim/audio/high_pass.h"
#include "sbsim/audio/soft_limiter.h"
#include "tests/sbsim_fm/audio_probe.h"

namespace {

constexpr int kRate = 48000;

// The sine swings 0.5 either side of `offset`, so its own level is 0.5 / sqrt(2) whatever the
// offset is.
std::vector<float> tone(double hz, double seconds, float offset) {
    std::vector<float> s(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = offset + 0.5f * float(std::sin(2 * std::numbers::pi * hz * double(i) / kRate));
    return s;
}

TEST(HighPass, TakesOutTheOffsetAndKeepsTheBass) {
    const struct {
        double hz;
        double kept_db_min, kept_db_max;  // the tone's level after the filter
    } cases[] = {{40, -0.5, 0}, {100, -0.1, 0}, {1000, -0.01, 0.01}, {5, -24, -20}};
    for (const auto& c : cases) {
        auto s = tone(c.hz, 2, 0.25f);
        sbsim::HighPass hp(kRate, 1);
        hp.process(s.data(), s.size());
        // The first second is left out while the filter settles. The second that remains is a
        // whole number of cycles at each tested frequency, so the sine adds nothing to the mean
        // and only a leftover offset can.
        const std::span<const float> settled(s.data() + kRate, s.size() - kRate);
        double mean = 0;
        for (float x : settled) mean += x;
        mean /= double(settled.size());
        EXPECT_LT(std::fabs(mean), 1e-3) << c.hz;
        // Measured against the sine without its offset: 0 dB is untouched, -20 dB a tenth of the
        // amplitude.
        const double kept = 20 * std::log10(probe::rms(settled) / (0.5 / std::sqrt(2.0)));
        EXPECT_GE(kept, c.kept_db_min) << c.hz;
        EXPECT_LE(kept, c.kept_db_max) << c.hz;
    }
}

TEST(SoftLimiter, LeavesWhatIsUnderTheKneeAndBendsPeaksSmoothlyUnderFullScale) {
    std::vector<float> ramp;
    // 1/4096 is a power of two, so each step is exact in a float and the ramp ends on 4 itself.
    for (float x = -4; x <= 4; x += 1.0f / 4096) ramp.push_back(x);
    std::vector<float> out = ramp;
    sbsim::soft_limit(out.data(), out.size());
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        if (std::fabs(ramp[i]) <= sbsim::limiter_knee) {
            // Exact equality: quiet sound has to pass bit for bit.
            ASSERT_EQ(out[i], ramp[i]);
        }
        ASSERT_LE(std::fabs(out[i]), 1.0f) << ramp[i];
        if (i > 0) {
            ASSERT_GE(out[i], out[i - 1]) << ramp[i];  // never folds back
            // No corner at the knee: the slope never jumps.
            ASSERT_LE(out[i] - out[i - 1], ramp[i] - ramp[i - 1] + 1e-6f) << ramp[i];
        }
    }
    // The input here is 4; the curve has to approach full scale, not level off lower.
    EXPECT_GT(out.back(), 0.99f);
}

}  // namespace
