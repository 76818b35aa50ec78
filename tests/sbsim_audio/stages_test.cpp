// The stages the sound passes on its way out: the high-pass, the limiter and the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "sbsim/audio/high_pass.h"
#include "sbsim/audio/limiter.h"
#include "sbsim/audio/mixer.h"
#include "sbsim/fm/fm_engine.h"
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

// A sine driven far over full scale, in bursts with quiet between, through the limiter:
// nothing leaves above the threshold, the waves keep their round tops, the gain moves without
// a step, and once the burst is over the sound comes back to its own level.
TEST(Limiter, KeepsLoudSoundUnderTheThresholdWithoutFlatteningIt) {
    const double over_db = 16;
    const float loud = float(std::pow(10.0, over_db / 20));
    std::vector<float> in;  // stereo
    for (int burst = 0; burst < 3; ++burst) {
        for (float level : {0.3f, loud, 0.3f}) {
            for (int i = 0; i < kRate / 2; ++i) {
                const float x = level * float(std::sin(2 * std::numbers::pi * 440 * i / kRate));
                in.push_back(x);
                in.push_back(-x);
            }
        }
    }
    sbsim::Limiter limiter(kRate);
    std::vector<float> out(in.size());
    for (std::size_t at = 0; at < in.size(); at += 2 * 480) {
        const std::size_t frames = std::min<std::size_t>(480, (in.size() - at) / 2);
        limiter.process(&in[at], &out[at], frames);
    }
    const std::size_t lag = limiter.latency();
    EXPECT_LE(lag, std::size_t(kRate * 0.005));
    std::vector<float> left, want;
    for (std::size_t f = 0; f + lag < in.size() / 2; ++f) {
        left.push_back(out[2 * (f + lag)]);
        want.push_back(in[2 * f]);
        ASSERT_LE(std::fabs(out[2 * f]), sbsim::limiter_threshold) << f;
        ASSERT_EQ(out[2 * f], -out[2 * f + 1]) << f;  // both sides share one gain
    }
    std::size_t at_top = 0;
    for (float x : left) at_top += std::fabs(x) >= 0.999f * sbsim::limiter_threshold;
    // A sine spends 1.4 % of its time this near its peak; a clipped one far more.
    EXPECT_LT(double(at_top) / double(left.size()), 0.03);
    // The gain never jumps: the steepest slope is the loud sine's own at the threshold, with
    // room for the gain's own movement.
    const double sine_step = 2 * std::numbers::pi * 440 / kRate * sbsim::limiter_threshold;
    EXPECT_LT(probe::largest_step(left), 1.5 * sine_step);
    // Half a second after the last burst the quiet sine is back to its level.
    const std::span<const float> after(left.data() + left.size() - kRate / 4, kRate / 4);
    EXPECT_NEAR(probe::rms(after), 0.3 / std::sqrt(2.0), 0.01);
}

TEST(Limiter, PassesSoundUnderTheThresholdBitForBit) {
    std::vector<float> in;
    for (int i = 0; i < kRate; ++i) {
        const float x = 0.89f * float(std::sin(2 * std::numbers::pi * 97.3 * i / kRate));
        in.push_back(x);
        in.push_back(0.5f * x);
    }
    sbsim::Limiter limiter(kRate);
    std::vector<float> out(in.size());
    limiter.process(in.data(), out.data(), in.size() / 2);
    const std::size_t lag = limiter.latency();
    for (std::size_t i = 0; i < 2 * lag; ++i) ASSERT_EQ(out[i], 0.0f);
    for (std::size_t i = 2 * lag; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 2 * lag]) << i;
    EXPECT_FALSE(limiter.at_rest());  // the look-ahead holds sound yet
    std::vector<float> silence(2 * lag, 0.0f), rest(2 * lag);
    limiter.process(silence.data(), rest.data(), lag);
    EXPECT_TRUE(limiter.at_rest());
}

}  // namespace

// The game's tune never reaches the limiter's threshold: through the mixer at full volume it
// is the engine's own sound, sample for sample from the first.
TEST(Mixer, MusicUnderTheThresholdAtFullVolumeIsTheEnginesOwnSound) {
    std::ifstream in(ZB_TUNE_CMF, std::ios::binary);
    const std::vector<uint8_t> tune((std::istreambuf_iterator<char>(in)), {});
    auto alone = sbsim::make_fm_engine(kRate), mixed = sbsim::make_fm_engine(kRate);
    ASSERT_TRUE(alone->load(tune) && mixed->load(tune));
    alone->play();
    mixed->play();
    sbsim::Mixer mixer(kRate);
    mixer.add(mixed.get());
    std::vector<float> own(2 * 480), out(2 * 480);
    for (int step = 0; step < 500; ++step) {
        std::fill(own.begin(), own.end(), 0.0f);
        alone->render(own.data(), 480);
        mixer.render(out.data(), 480);
        ASSERT_EQ(own, out) << "step " << step;
    }
}
