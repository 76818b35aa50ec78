#include "sbsim/sequencer/player.h"

#include <algorithm>
#include <cmath>

namespace sbsim::seq {

namespace {
// Ticks are compared as doubles; this absorbs rounding when the frame count is converted back.
constexpr double tick_epsilon = 1e-7;
}  // namespace

Player::Player(Sink& sink, double frames_per_second)
    : sink_(sink), frames_per_second_(frames_per_second) {}

void Player::load(Timeline timeline) {
    stop();
    timeline_ = std::move(timeline);
}

void Player::play() {
    stop();
    if (!has_music()) return;
    passes_left_ = repeat_;
    state_ = State::playing;
}

void Player::stop() {
    // Silence first: a sink that fades out then knows that the releases belong to the stop.
    sink_.silence();
    release_held();
    state_ = State::stopped;
    next_ = 0;
    tick_pos_ = 0;
}

void Player::pause() {
    if (state_ != State::playing) return;
    sink_.silence();
    state_ = State::paused;
}

void Player::resume(bool strike_held) {
    if (state_ != State::paused) return;
    state_ = State::playing;
    if (!strike_held) return;
    for (uint8_t ch = 0; ch < 16; ++ch) {
        if (fixed_pitch_ & (1u << ch)) continue;  // a drum struck again on resume sounds wrong
        for (const Held& h : held_[ch]) {
            if (h.sounding == 0) continue;
            Event on;
            on.status = status_byte(Status::note_on, ch);
            on.data1 = static_cast<uint8_t>(h.sounding - 1);
            on.data2 = h.velocity;
            sink_.play_event(on, timeline_);
        }
    }
}

void Player::set_tick_rate(double ticks_per_second) {
    if (ticks_per_second > 0 && std::isfinite(ticks_per_second)) tick_rate_ = ticks_per_second;
}

void Player::set_repeat(uint16_t count) {
    repeat_ = count;
    passes_left_ = count;
}

double Player::next_tick() const {
    return next_ < timeline_.events.size() ? static_cast<double>(timeline_.events[next_].tick)
                                           : static_cast<double>(timeline_.end_tick);
}

void Player::run(std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        if (state_ == State::playing) dispatch_due();
        if (state_ != State::playing) {
            sink_.render(frames - done);
            return;
        }
        double frames_to_next = (next_tick() - tick_pos_) * frames_per_second_ / tick_rate_;
        auto n = static_cast<std::size_t>(std::max(1.0, std::ceil(frames_to_next - 1e-9)));
        n = std::min(n, frames - done);
        sink_.render(n);
        done += n;
        tick_pos_ += static_cast<double>(n) * tick_rate_ / frames_per_second_;
        credit_ = std::min(event_burst, credit_ + static_cast<double>(n) * events_per_frame);
    }
}

void Player::dispatch_due() {
    const auto& events = timeline_.events;
    for (;;) {
        while (state_ == State::playing && next_ < events.size() && may_dispatch() &&
               static_cast<double>(events[next_].tick) <= tick_pos_ + tick_epsilon) {
            --credit_;
            dispatch(events[next_++]);
        }
        if (state_ != State::playing || next_ < events.size()) return;
        if (tick_pos_ + tick_epsilon < static_cast<double>(timeline_.end_tick)) return;
        // A pass of zero length cannot repeat: it would loop without the clock moving.
        if (timeline_.end_tick == 0) passes_left_ = 0;
        end_pass();
        --credit_;  // a pass end costs like an event: it ends every held note
        if (!may_dispatch()) return;
    }
}

void Player::end_pass() {
    release_held();
    if (passes_left_ == 0) {
        sink_.ended();
        state_ = State::stopped;
        next_ = 0;
        tick_pos_ = 0;
        return;
    }
    if (repeat_ != repeat_forever) --passes_left_;
    next_ = 0;
    // Keep the overshoot so that passes follow each other without a gap or a drift; a pass
    // shorter than a frame starts once per frame, not once for each time it fits in.
    const double end = static_cast<double>(timeline_.end_tick);
    tick_pos_ = std::fmod(std::max(0.0, tick_pos_ - end), end);
}

void Player::release_held() {
    for (uint8_t ch = 0; ch < 16; ++ch) {
        for (Held& h : held_[ch]) {
            if (h.sounding == 0) continue;
            Event off;
            off.status = status_byte(Status::note_off, ch);
            off.data1 = static_cast<uint8_t>(h.sounding - 1);
            sink_.play_event(off, timeline_);
            h = {};
        }
    }
}

void Player::dispatch(const Event& e) {
    if (!e.is_channel_message() || !e.is_key_message()) {
        if (e.kind() == Status::controller &&
            (e.data1 == all_notes_off || e.data1 == all_sound_off))
            held_[e.channel()] = {};  // the sink ends them: nothing to strike again or end later
        sink_.play_event(e, timeline_);
        return;
    }
    Held& h = held_[e.channel()][e.data1];
    Event out = e;
    if (e.is_note_on()) {
        if (h.sounding != 0) {  // struck again while held: end the old one first
            Event off = e;
            off.status = status_byte(Status::note_off, e.channel());
            off.data1 = static_cast<uint8_t>(h.sounding - 1);
            off.data2 = 0;
            sink_.play_event(off, timeline_);
            h = {};
        }
        int key = e.data1;
        if (!(fixed_pitch_ & (1u << e.channel()))) key += transpose_;
        if (key < 0 || key > 127) return;  // transposed off the keyboard: not played
        out.data1 = static_cast<uint8_t>(key);
        h.sounding = static_cast<uint8_t>(key + 1);
        h.velocity = e.data2;
        sink_.play_event(out, timeline_);
        return;
    }
    if (h.sounding == 0) return;  // its note-on was never played
    out.data1 = static_cast<uint8_t>(h.sounding - 1);
    if (e.is_note_off()) h = {};
    sink_.play_event(out, timeline_);
}

}  // namespace sbsim::seq
