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
    Resampler(double in_rate, double out_rate, int channels);

    // Writes `frames` output frames to `out`, asking `produce(dst, n)` for n more input frames
    // whenever it needs them.
    using Producer = std::function<void(float* dst, std::size_t frames)>;
    void render(float* out, std::size_t frames, const Producer& produce);

    // Forgets the past input, as after silence; the next output starts from zero history.
    void reset();

    // Input frames the filter looks ahead of the output: its delay.
    std::size_t delay_frames() const { return half_taps_; }

  private:
    double step_;  // input frames per output frame
    int channels_;
    std::size_t half_taps_;
    std::size_t phases_;
    std::vector<float> table_;  // (phases + 1) rows of 2 * half_taps coefficients
    std::vector<float> input_;  // history and look-ahead, interleaved
    double pos_ = 0;            // input frame (in input_) of the next output frame
};

}  // namespace sbsim
