// Band-limited sample-rate conversion (a Kaiser-windowed sinc, interpolated between phases),
// for sound made at a chip's own rate and played at the device's rate.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace sbsim {

class Resampler {
  public:
    // `channels` interleaved channels from `in_rate` to `out_rate` frames per second.
    Resampler(int in_rate, int out_rate, int channels);

    // Writes `frames` output frames to `out`, asking `produce(dst, n)` for n more input frames
    // whenever it needs them.
    using Producer = std::function<void(float* dst, std::size_t frames)>;
    void render(float* out, std::size_t frames, const Producer& produce);

    // Forgets the past input, as after silence; the next output starts from zero history.
    void reset();

  private:
    // Positions are exact fractions: an output frame advances in_rate / out_rate input
    // frames, kept as whole frames plus a remainder in units of 1 / out_rate of a frame, so
    // the output keeps time with the input however long it plays.
    std::size_t out_rate_;
    std::size_t step_whole_, step_rest_;
    double phase_scale_;  // table rows per unit of remainder
    int channels_;
    std::vector<float> table_;  // (phases + 1) rows of 2 * half_taps coefficients
    std::vector<float> input_;  // history and look-ahead, interleaved
    std::size_t whole_ = 0;     // input frame (in input_) at or before the next output frame
    std::size_t rest_ = 0;      // and the next output frame's distance past it
};

}  // namespace sbsim
