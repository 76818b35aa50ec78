// Mixes every engine of the driver into one stereo stream. One lock guards the engines: the
// audio side holds it while rendering, the service holds it while it calls an engine.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "sbsim/audio/limiter.h"
#include "sbsim/engine/music_engine.h"

namespace sbsim {

// A change of the volume takes this long, sample by sample: no step, no zipper noise.
inline constexpr double volume_ramp_seconds = 0.01;

class Mixer {
  public:
    explicit Mixer(int rate);

    int rate() const { return rate_; }
    std::mutex& lock() { return lock_; }

    // The engine must outlive the mixer's use of it; the caller holds the lock or no output runs.
    void add(MusicEngine* engine) { engines_.push_back(engine); }

    // Takes the lock, renders `frames` interleaved stereo frames of every engine, summed and
    // passed through the limiter, at the volume.
    void render(float* stereo, std::size_t frames);

    // Whether everything rendered from now on is silence until a request changes an engine or
    // the volume: the output may stop rendering then. Takes the lock.
    bool idle();
    // The output slept through `frames` frames of silence: they count as rendered.
    void slept(std::size_t frames);
    // An output that sleeps while idle is woken by this; called after an engine changed (the
    // lock let go) and by set_volume. The function must not take the lock.
    void on_wake(std::function<void()> wake);
    void wake();

    // The music's volume in per cent, 0 to 100: a gain after the limiter, so that the level
    // is exactly proportional to it. A change reaches it over volume_ramp_seconds.
    void set_volume(int percent);
    int volume() const { return volume_; }

    // Frames rendered so far: the sound position of what is played now. Read under the lock.
    uint64_t frames_rendered() const { return frames_rendered_; }

  private:
    void apply_volume(float* stereo, std::size_t frames);

    int rate_;
    std::mutex lock_;
    std::vector<MusicEngine*> engines_;
    uint64_t frames_rendered_ = 0;
    std::atomic<int> volume_{100};
    Limiter limiter_;
    bool primed_ = false;  // the engines run the limiter's look-ahead in front of the output
    std::vector<float> mix_;
    int applied_ = -1;  // the volume the gain has reached or is on its way to
    float gain_ = 1, ramp_from_ = 1;
    std::size_t ramp_done_ = 0, ramp_length_;
    std::mutex wake_lock_;
    std::function<void()> wake_;
};

}  // namespace sbsim
