#include "sbsim/audio/mixer.h"

#include <algorithm>

namespace sbsim {

void Mixer::render(float* stereo, std::size_t frames) {
    std::lock_guard<std::mutex> hold(lock_);
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    for (MusicEngine* engine : engines_) engine->render(stereo, frames);
    for (std::size_t i = 0; i < 2 * frames; ++i) stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
    frames_rendered_ += frames;
}

}  // namespace sbsim
