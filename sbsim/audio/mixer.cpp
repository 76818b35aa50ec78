#include "sbsim/audio/mixer.h"

#include <algorithm>
#include <thread>

#include "sbsim/audio/soft_limiter.h"

namespace sbsim {

void Mixer::render(float* stereo, std::size_t frames) {
    // An output that comes straight back for more runs behind real time, and would take the
    // lock again before a request woken by its release could: it lets go for a moment, so that
    // a request waits for one buffer at most.
    using Clock = std::chrono::steady_clock;
    if (Clock::now() - rendered_at_ < std::chrono::microseconds(100))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard<std::mutex> hold(lock_);
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    for (MusicEngine* engine : engines_) engine->render(stereo, frames);
    soft_limit(stereo, 2 * frames);
    if (const int percent = volume_; percent != 100)
        for (std::size_t i = 0; i < 2 * frames; ++i) stereo[i] *= float(percent) / 100.0f;
    frames_rendered_ += frames;
    rendered_at_ = Clock::now();
}

void Mixer::set_volume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
}

}  // namespace sbsim
