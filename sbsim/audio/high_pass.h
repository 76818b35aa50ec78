// A second-order Butterworth high-pass: takes the emulated chip's DC and the sub-audio drift
// of notes starting and ending out of the sound, which would otherwise waste headroom, and
// leaves the lowest bass notes whole.
#pragma once

#include <array>
#include <cstddef>

namespace sbsim {

// Measured on the game's tune and the 31 songs of openttd-openmsx: their energy below 10 Hz
// ends more than 30 dB under the total, and 40 Hz loses 0.2 dB.
inline constexpr double high_pass_corner_hz = 18;

class HighPass {
  public:
    // `channels` interleaved channels (at most two) at `rate` frames per second.
    HighPass(int rate, int channels, double corner_hz = high_pass_corner_hz);

    void process(float* interleaved, std::size_t frames);
    // Forgets the past, as before the first sound.
    void reset();

  private:
    double b0_, a1_, a2_;  // b1 = -2 b0, b2 = b0
    int channels_;
    struct History {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::array<History, 2> history_{};
};

}  // namespace sbsim
