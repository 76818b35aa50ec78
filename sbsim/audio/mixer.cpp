#include "sbsim/audio/mixer.h"

#include <algorithm>

#include "sbsim/audio/soft_limiter.h"

namespace sbsim {

void Mixer::render(float* stereo, std::size_t frames) {
    std::lock_guard<std::mutex> hold(lock_);
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    for (MusicEngine* engine : engines_) engine->render(stereo, frames);
    soft_limit(stereo, 2 * frames);
    frames_rendered_ += frames;
}

}  // namespace sbsim
