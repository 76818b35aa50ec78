/*
 * Takes a source through three states: audible, lingering unheard after a fade, and silent. play()
 * and resume() set the course; render() pulls the sound through the high-pass and the ending, and
 * when the ending reports that the sound is over, faded() or end() lets the voices linger, cuts
 * them or starts the waiting play.
 */
#include "sbsim/audio/sound_stage.h"

#include <algorithm>

namespace sbsim {

SoundStage::SoundStage(int rate, int channels)
    : channels_(channels),
      linger_length_(std::size_t(fade_linger_seconds * rate)),
      high_pass_(rate, channels),
      ending_(rate, channels) {}

void SoundStage::play(Source& source) {
    if (!ending_.audible()) {
        if (linger_ > 0) end(source);  // unheard: nothing to fade
        restart_due_ = false;
        source.restart();
        high_pass_.reset();
        ending_.sound();
        return;
    }
    // Resetting the voices now would cut what still sounds: it fades first.
    ending_.fade_out();
    restart_due_ = true;
    sound_after_ = true;
}

bool SoundStage::resume() {
    if (restart_due_) {
        sound_after_ = true;
        return false;
    }
    if (ending_.fade_in()) return false;
    ending_.sound_rising();
    if (linger_ == 0) return true;
    linger_ = 0;  // the notes still sound, unheard: they rise from silence as they are
    return false;
}

void SoundStage::faded(Source& source) {
    if (restart_due_ || linger_length_ == 0) {
        end(source);
    } else {
        linger_ = linger_length_;
    }
}

void SoundStage::end(Source& source) {
    linger_ = 0;
    source.cut();
    high_pass_.reset();
    if (!restart_due_) return;
    restart_due_ = false;
    source.restart();
    // A STOP or PAUSE during the wait has cleared sound_after_: the source is restarted all the
    // same, but stays silent until a resume().
    if (sound_after_) ending_.sound();
}

bool SoundStage::render(float* stereo, std::size_t frames, Source& source) {
    const auto ch = static_cast<std::size_t>(channels_);
    if (!ending_.audible()) {
        if (linger_ == 0) return false;
        const std::size_t n = std::min(frames, linger_);
        block_.assign(ch * n, 0.0f);
        source.produce(block_.data(), n, true);
        // The filter runs on the unheard sound too, so that its state fits the notes if resume()
        // brings them back.
        high_pass_.process(block_.data(), n);
        linger_ -= n;
        if (linger_ == 0) end(source);
        return true;
    }
    block_.assign(ch * frames, 0.0f);
    std::size_t done = 0;
    while (done < frames && ending_.audible()) {
        std::size_t n = frames - done;
        // Ends the pass where the fade ends, so that a restart falls inside this block: with 480
        // frames asked and 100 to silence, one pass makes 100 and the new play gets the other 380.
        // The minimum of 1 keeps the loop moving.
        if (restart_due_) n = std::min(n, std::max<std::size_t>(1, ending_.frames_to_silence()));
        float* part = block_.data() + ch * done;
        source.produce(part, n, !restart_due_);
        high_pass_.process(part, n);
        if (ending_.process(part, n, source.died_away())) {
            if (ending_.ended_by_fade()) {
                faded(source);
            } else {
                end(source);
            }
        }
        done += n;
    }
    // Mono goes to both sides, since ch - 1 is 0; in stereo, frame 3 reads samples 6 and 7.
    for (std::size_t i = 0; i < frames; ++i) {
        stereo[2 * i] += block_[ch * i];
        stereo[2 * i + 1] += block_[ch * i + ch - 1];
    }
    return true;
}

}  // namespace sbsim
