// A first-order high-pass: takes the emulated chip's DC and the sub-audio drift of notes
// starting and ending out of the sound, which would otherwise waste headroom.
#pragma once

#include <array>
#include <cstddef>

namespace sbsim {

// Low enough to keep every bass note whole, high enough to bring the energy below 10 Hz of
// the game's tune more than 30 dB under the total.
inline constexpr double high_pass_corner_hz = 18;

class HighPass {
  public:
    // `channels` interleaved channels (at most two) at `rate` frames per second.
    HighPass(int rate, int channels, double corner_hz = high_pass_corner_hz);

    void process(float* interleaved, std::size_t frames);
    // Forgets the past, as before the first sound.
    void reset();

  private:
    float pole_;
    int channels_;
    std::array<float, 2> last_in_{};
    std::array<float, 2> last_out_{};
};

}  // namespace sbsim
