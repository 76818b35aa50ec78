// How an engine's sound leaves the air. STOP and PAUSE go through a short fade instead of a
// cut; at the music's own end the released notes ring out until they have died away, within
// a bound, and a longer fade closes what still sounds then. Afterwards the engine adds
// nothing at all: the output is digital silence.
#pragma once

#include <cstddef>

namespace sbsim {

inline constexpr double stop_fade_seconds = 0.005;
inline constexpr double max_tail_seconds = 2.0;  // release rendered after the end, fade included
// What still sounds near the bound falls this far, evenly in decibels, then the short fade
// closes it: no audible step anywhere.
inline constexpr double tail_fade_seconds = 0.25;
inline constexpr double tail_fade_db = 60;

class Ending {
  public:
    // `channels` interleaved channels at `rate` frames per second.
    Ending(int rate, int channels);

    void sound();     // full gain: a play starts or continues
    void fade_out();  // STOP or PAUSE
    void ring_out();  // the music ended by itself, its notes released
    // A short fade under way turns back to full gain from where it is: a CONTINUE before the
    // PAUSE's fade was over, whose notes still sound. False when there is none to turn back.
    bool fade_in();
    // Full gain reached over the short fade's time from silence: notes struck again on a
    // CONTINUE start where the pause left them, not with a jump.
    void sound_rising();

    // The engine must render (and pass its sound through process) while this holds.
    bool audible() const { return state_ != State::silent; }
    // Whether the end of the music is ringing out or a fade is under way.
    bool ending() const { return state_ == State::ringing || state_ == State::fading; }
    // Frames until a fade under way is over; 0 when none is.
    std::size_t frames_to_silence() const {
        return state_ == State::fading ? fade_length_ - fade_done_ : 0;
    }

    // Applies the gain to one rendered block. `died_away`: the engine's voices are all quiet.
    // True when the sound ended within this block: the engine silences its voices then and
    // adds nothing more until sound() is called.
    bool process(float* interleaved, std::size_t frames, bool died_away);
    // After process ended the sound: whether a STOP's or PAUSE's fade did, rather than the
    // music's own end.
    bool ended_by_fade() const { return ended_by_fade_; }

  private:
    enum class State { silent, sounding, ringing, fading };
    void start_fade(double seconds, double depth_db);
    double fade_gain(std::size_t frame) const;
    double rise_gain() const;  // of the frame the turn back has reached

    int rate_;
    int channels_;
    State state_ = State::silent;
    std::size_t tail_frames_ = 0;  // rendered since the end
    double fade_from_ = 1;         // the gain when the fade began
    double fade_depth_db_ = 0;     // fallen evenly over the fade, before its closing part
    std::size_t fade_length_ = 0, fade_close_ = 0, fade_done_ = 0;
    bool ended_by_fade_ = false;
    double rise_from_ = 1;  // the gain when a fade turned back
    std::size_t rise_length_ = 0, rise_done_ = 0;
};

}  // namespace sbsim
