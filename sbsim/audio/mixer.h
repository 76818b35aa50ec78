// Mixes every engine of the driver into one stereo stream. One lock guards the engines: the
// audio side holds it while rendering, the service holds it while it calls an engine.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sbsim/engine/music_engine.h"

namespace sbsim {

class Mixer {
  public:
    explicit Mixer(int rate) : rate_(rate) {}

    int rate() const { return rate_; }
    std::mutex& lock() { return lock_; }

    // The engine must outlive the mixer's use of it; the caller holds the lock or no output runs.
    void add(MusicEngine* engine) { engines_.push_back(engine); }

    // Takes the lock, renders `frames` interleaved stereo frames of every engine, summed and
    // passed through the soft limiter.
    void render(float* stereo, std::size_t frames);

    // The music's volume in per cent, 0 to 100: a gain after the limiter, so that the level
    // is exactly proportional to it. Takes effect with the next buffer.
    void set_volume(int percent);
    int volume() const { return volume_; }

    // Frames rendered so far: the sound position of what is played now. Read under the lock.
    uint64_t frames_rendered() const { return frames_rendered_; }

  private:
    int rate_;
    std::mutex lock_;
    std::vector<MusicEngine*> engines_;
    uint64_t frames_rendered_ = 0;
    std::atomic<int> volume_{100};
};

}  // namespace sbsim
