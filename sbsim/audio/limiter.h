// The last guard before the output: a look-ahead peak limiter on both sides at once. It sees
// a peak coming and turns the sound down smoothly before it, so that no sample leaves above
// the threshold and no wave is flattened; afterwards the gain comes back slowly. Sound that
// stays within the threshold passes untouched, bit for bit, only later by the look-ahead.
#pragma once

#include <cstddef>
#include <vector>

namespace sbsim {

// The level nothing leaves above. The engines' gains keep the music under it; only an unusually
// loud file or both kinds playing at once reach it.
inline constexpr float limiter_threshold = 0.9f;
inline constexpr double limiter_lookahead_seconds = 0.004;
inline constexpr double limiter_release_seconds = 0.1;  // the gain's way back: its time constant

class Limiter {
  public:
    explicit Limiter(int rate);

    // Frames that the output lies behind the input.
    std::size_t latency() const { return delay_; }

    // Reads `frames` stereo frames from `in` and writes as many to `out`, `latency()` frames
    // later (the first ones come from before: silence at the start). `in` and `out` may not
    // overlap.
    void process(const float* in, float* out, std::size_t frames);

    // Nothing held, the gain back at 1: silence in gives silence out from the first frame.
    bool at_rest() const { return quiet_in_ >= delay_ && resting_; }

  private:
    void process_frame(const float* in, float* out);

    std::size_t delay_;        // the look-ahead, in frames
    double release_;           // what is left of the gain's distance to 1 after a frame
    std::vector<float> line_;  // the delayed frames, a ring of delay_ stereo frames
    std::size_t at_ = 0;       // next place in line_
    // Sliding minimum of the gains the last delay_ + 1 frames need: a ring of (frame, gain)
    // with rising gains.
    struct Need {
        std::size_t frame;
        float gain;
    };
    std::vector<Need> needs_;
    std::size_t need_first_ = 0, need_count_ = 0;
    std::vector<float> smoothed_;  // the last delay_ + 1 released gains, averaged
    double smoothed_sum_ = 0;
    float released_ = 1;
    std::size_t frame_ = 0;
    std::size_t quiet_in_ = 0;  // frames in a row of exact silence that came in
    bool resting_ = true;       // every gain of the window 1: frames pass untouched
    std::size_t calm_ = 0;      // frames in a row under the threshold with the gain back at 1
};

}  // namespace sbsim
