/*
 * Shapes the gain of rendered blocks as sound starts, stops or dies away. The other methods only
 * set the state and the fade or rise counters; process then multiplies the samples and moves the
 * counters on, frame by frame. A played-out ending goes from sounding to ringing, then to silent
 * directly or through a fade, while a stop goes straight to the fade.
 */
#include "sbsim/audio/ending.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sbsim {

Ending::Ending(int rate, int channels) : rate_(rate), channels_(channels) {}

void Ending::sound() {
    state_ = State::sounding;
    tail_frames_ = 0;
    rise_done_ = rise_length_ = 0;
}

void Ending::sound_rising() {
    sound();
    // Must follow sound(), which clears the rise length and would cancel the rise.
    rise_from_ = 0;
    rise_length_ = std::max<std::size_t>(1, std::size_t(stop_fade_seconds * rate_));
}

bool Ending::fade_in() {
    // A depth of 0 marks the short fade; the tail's fade has a depth of 60 and cannot be turned
    // back.
    if (state_ != State::fading || fade_depth_db_ != 0) return false;
    rise_from_ = fade_gain(fade_done_);
    sound();
    // Turned back before any of it was heard: nothing changes at all.
    if (rise_from_ < 1)
        rise_length_ = std::max<std::size_t>(1, std::size_t(stop_fade_seconds * rate_));
    return true;
}

void Ending::start_fade(double seconds, double depth_db) {
    fade_from_ = 1;
    fade_depth_db_ = depth_db;
    fade_length_ = std::max<std::size_t>(1, static_cast<std::size_t>(seconds * rate_));
    // At 48000 frames per second the tail's fade is 12000 frames long and its closing part the
    // last 240. For a short fade both lengths are normally equal, so the cosine covers all of it.
    fade_close_ = std::min(fade_length_, static_cast<std::size_t>(stop_fade_seconds * rate_));
    fade_done_ = 0;
    state_ = State::fading;
}

double Ending::fade_gain(std::size_t frame) const {
    if (frame >= fade_length_) return 0;
    const double progress = double(frame) / double(fade_length_);
    // With a depth of 60 dB, halfway through gives 10^(-1.5), about 0.03 of the starting gain.
    double gain = fade_from_ * std::pow(10.0, -fade_depth_db_ * progress / 20);
    const std::size_t closing_from = fade_length_ - fade_close_;
    if (frame >= closing_from) {
        // A raised cosine: no corner where it begins or ends.
        const double t = double(frame - closing_from) / double(fade_close_);
        gain *= 0.5 * (1 + std::cos(std::numbers::pi * t));
    }
    return gain;
}

double Ending::rise_gain() const {
    if (rise_done_ >= rise_length_) return 1;
    const double t = double(rise_done_) / double(rise_length_);
    // Rising from 0.4, the halfway point gives 0.4 + 0.6 * 0.5 = 0.7.
    return rise_from_ + (1 - rise_from_) * 0.5 * (1 - std::cos(std::numbers::pi * t));
}

void Ending::fade_out() {
    if (state_ == State::sounding || state_ == State::ringing) {
        const double at = rise_gain();
        start_fade(stop_fade_seconds, 0);
        // Set after start_fade, which resets it to 1; a stop during a rise then continues from the
        // gain reached.
        fade_from_ = at;
    } else if (state_ == State::fading && fade_length_ - fade_done_ > fade_close_) {
        // The tail's long fade is on its way: close it now, from where it is.
        const double at = fade_gain(fade_done_);
        // Overwrites the values fade_gain reads, so the current gain has to be taken first.
        start_fade(stop_fade_seconds, 0);
        fade_from_ = at;
    }
}

void Ending::ring_out() {
    if (state_ != State::sounding) return;
    state_ = State::ringing;
    tail_frames_ = 0;
}

bool Ending::process(float* interleaved, std::size_t frames, bool died_away) {
    const auto ch = static_cast<std::size_t>(channels_);
    if (state_ == State::silent) {
        std::fill(interleaved, interleaved + frames * ch, 0.0f);
        return false;
    }
    if (state_ == State::ringing) {
        // Quiet voices end the sound only while ringing; during a play they may simply be between
        // notes.
        if (died_away) {
            state_ = State::silent;
            ended_by_fade_ = false;
            return true;
        }
        tail_frames_ += frames;
        // 1.75 s, or 84000 frames at 48000 per second. The current block is already counted, so
        // the fade starts at the beginning of the block that reaches this point.
        const auto fade_at =
            static_cast<std::size_t>((max_tail_seconds - tail_fade_seconds) * rate_);
        if (tail_frames_ >= fade_at) start_fade(tail_fade_seconds, tail_fade_db);
    }
    if ((state_ == State::sounding || state_ == State::ringing) && rise_done_ < rise_length_) {
        for (std::size_t f = 0; f < frames && rise_done_ < rise_length_; ++f, ++rise_done_) {
            const auto gain = static_cast<float>(rise_gain());
            for (std::size_t c = 0; c < ch; ++c) interleaved[f * ch + c] *= gain;
        }
    }
    if (state_ != State::fading) return false;
    for (std::size_t f = 0; f < frames; ++f) {
        const auto gain = static_cast<float>(fade_gain(fade_done_));
        // Stops at the full length, where the gain is 0, so the rest of the block is silenced.
        if (fade_done_ < fade_length_) ++fade_done_;
        for (std::size_t c = 0; c < ch; ++c) interleaved[f * ch + c] *= gain;
    }
    if (fade_done_ < fade_length_) return false;
    state_ = State::silent;
    ended_by_fade_ = fade_depth_db_ == 0;
    return true;
}

}  // namespace sbsim
