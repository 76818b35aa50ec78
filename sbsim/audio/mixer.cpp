/*
 * Sums the engines into one buffer under the lock, limits the sum, then applies the volume.
 */
#include "sbsim/audio/mixer.h"

#include <algorithm>

#include "sbsim/audio/soft_limiter.h"

namespace sbsim {

void Mixer::render(float* stereo, std::size_t frames) {
    std::lock_guard<std::mutex> hold(lock_);
    // Cleared first because the engines add to the buffer.
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    for (MusicEngine* engine : engines_) engine->render(stereo, frames);
    soft_limit(stereo, 2 * frames);
    // Read once, so one block has one gain even if set_volume runs meanwhile.
    if (const int percent = volume_; percent != 100)
        for (std::size_t i = 0; i < 2 * frames; ++i) stereo[i] *= float(percent) / 100.0f;
    frames_rendered_ += frames;
}

void Mixer::set_volume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
}

}  // namespace sbsim
