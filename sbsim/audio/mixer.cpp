/*
 * Lets the engines render into one zeroed buffer, sends the mix through the limiter and applies
 * the volume last, so a volume change does not alter how the limiter reacts. Rendering, idle and
 * slept share lock_, while the wake callback has its own lock, so waking does not contend with a
 * render.
 */
#include "sbsim/audio/mixer.h"

#include <algorithm>

namespace sbsim {

Mixer::Mixer(int rate)
    : rate_(rate),
      limiter_(rate),
      ramp_length_(std::max<std::size_t>(1, std::size_t(volume_ramp_seconds * rate))) {}

void Mixer::render(float* stereo, std::size_t frames) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!primed_) {
        // The first frames out are the engines' first, not the look-ahead's silence.
        primed_ = true;
        mix_.assign(2 * limiter_.latency(), 0.0f);
        // Receives the limiter's initial silence and is thrown away; these frames are not added to
        // frames_rendered_.
        std::vector<float> before(mix_.size());
        for (MusicEngine* engine : engines_) engine->render(mix_.data(), limiter_.latency());
        limiter_.process(mix_.data(), before.data(), limiter_.latency());
    }
    mix_.assign(2 * frames, 0.0f);
    for (MusicEngine* engine : engines_) engine->render(mix_.data(), frames);
    limiter_.process(mix_.data(), stereo, frames);
    apply_volume(stereo, frames);
    frames_rendered_ += frames;
}

void Mixer::apply_volume(float* stereo, std::size_t frames) {
    const int percent = volume_;
    const float target = float(percent) / 100.0f;
    // A negative value means no volume has been applied yet, so the first one takes effect without
    // a ramp.
    if (applied_ < 0) {
        applied_ = percent, gain_ = target, ramp_done_ = ramp_length_;
    } else if (percent != applied_) {
        applied_ = percent, ramp_from_ = gain_, ramp_done_ = 0;  // from wherever it is
    }
    std::size_t f = 0;
    for (; f < frames && ramp_done_ < ramp_length_; ++f) {
        // Counted before use so that the last step lands on the target: from 1 to 0.5 in four
        // frames gives 0.875, 0.75, 0.625, 0.5.
        ++ramp_done_;
        gain_ = ramp_from_ + (target - ramp_from_) * float(ramp_done_) / float(ramp_length_);
        stereo[2 * f] *= gain_;
        stereo[2 * f + 1] *= gain_;
    }
    if (ramp_done_ >= ramp_length_) gain_ = target;
    if (percent == 100) return;
    for (std::size_t i = 2 * f; i < 2 * frames; ++i) stereo[i] *= target;
}

bool Mixer::idle() {
    std::lock_guard<std::mutex> hold(lock_);
    const bool engines_quiet = std::none_of(engines_.begin(), engines_.end(),
                                            [](const MusicEngine* e) { return e->audible(); });
    // A volume not yet picked up by render also counts as work, as does an unfinished ramp.
    return engines_quiet && limiter_.at_rest() && ramp_done_ >= ramp_length_ && applied_ == volume_;
}

void Mixer::slept(std::size_t frames) {
    std::lock_guard<std::mutex> hold(lock_);
    frames_rendered_ += frames;
}

void Mixer::on_wake(std::function<void()> wake) {
    std::lock_guard<std::mutex> hold(wake_lock_);
    wake_ = std::move(wake);
}

void Mixer::wake() {
    std::lock_guard<std::mutex> hold(wake_lock_);
    // Runs with wake_lock_ held, so the callback must not call on_wake, wake or set_volume on this
    // mixer.
    if (wake_) wake_();
}

void Mixer::set_volume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
    wake();
}

}  // namespace sbsim
