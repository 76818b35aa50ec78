#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sbsim/audio/resampler.h"
#include "tests/sbsim_fm/audio_probe.h"

namespace {

// Resamples one second of a sine, asking for the output in uneven blocks.
std::vector<float> resampled_sine(double hz, int in_rate, int out_rate) {
    sbsim::Resampler r(in_rate, out_rate, 1);
    std::size_t made = 0;
    auto produce = [&](float* dst, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i, ++made) {
            dst[i] = float(std::sin(2 * std::numbers::pi * hz * double(made) / in_rate));
        }
    };
    std::vector<float> out(static_cast<std::size_t>(out_rate));
    for (std::size_t done = 0; done < out.size();) {
        std::size_t n = std::min<std::size_t>(out.size() - done, 1 + done % 613);
        r.render(&out[done], n, produce);
        done += n;
    }
    return out;
}

// What is left of `s` once the best-fitting sine at `hz` is taken out, in dB under that sine.
double residue_db(std::span<const float> s, int rate, double hz) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t n = 0; n < s.size(); ++n) {
        const double w = 2 * std::numbers::pi * hz * double(n) / rate;
        const double sn = std::sin(w), cs = std::cos(w);
        ss += sn * sn, sc += sn * cs, cc += cs * cs, ys += s[n] * sn, yc += s[n] * cs;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double error = 0, tone = 0;
    for (std::size_t n = 0; n < s.size(); ++n) {
        const double w = 2 * std::numbers::pi * hz * double(n) / rate;
        const double fit = a * std::sin(w) + b * std::cos(w);
        error += (s[n] - fit) * (s[n] - fit);
        tone += fit * fit;
    }
    return 10 * std::log10(error / tone);
}

}  // namespace

TEST(Resampler, KeepsAToneItsFrequencyAndLevel) {
    struct Case {
        double hz;
        int in_rate, out_rate;
    };
    for (Case c : {Case{440, 49716, 48000}, Case{1000, 49716, 44100}, Case{5000, 49716, 48000},
                   Case{440, 44100, 48000}}) {
        auto out = resampled_sine(c.hz, c.in_rate, c.out_rate);
        std::span<const float> steady(out.begin() + 1000, out.end());
        EXPECT_NEAR(probe::dominant_hz(steady, c.out_rate, c.hz * 0.8, c.hz * 1.2), c.hz,
                    c.hz * 0.002)
            << c.hz << " Hz at " << c.out_rate;
        EXPECT_NEAR(probe::rms(steady), std::sqrt(0.5), 0.01) << c.hz;
    }
}

// A tone above the output's Nyquist frequency must be filtered away, not folded down: picking
// the nearest sample would leave it at full level as an alias at 48000 - 24500 = 23500 Hz.
TEST(Resampler, RemovesWhatTheOutputRateCannotCarry) {
    auto out = resampled_sine(24500, 49716, 48000);
    std::span<const float> steady(out.begin() + 1000, out.end());
    EXPECT_LT(probe::rms(steady), 0.01);  // below -37 dB
}

// The coefficients between two rows of the table are interpolated; too coarse a table, or a
// position that slips, shows as distortion of a pure tone. High tones show it most.
TEST(Resampler, AddsNothingAudibleToATone) {
    struct Case {
        double hz;
        int out_rate;
    };
    for (Case c : {Case{1000, 48000}, Case{15000, 48000}, Case{19000, 48000}, Case{15000, 44100},
                   Case{19000, 44100}}) {
        auto out = resampled_sine(c.hz, 49716, c.out_rate);
        std::span<const float> steady(out.begin() + 1000, out.end());
        EXPECT_LT(residue_db(steady, c.out_rate, c.hz), -80) << c.hz << " Hz at " << c.out_rate;
    }
}
