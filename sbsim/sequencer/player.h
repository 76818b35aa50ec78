// Plays a Timeline against a clock of ticks per second, sample-accurately: every event takes
// effect at the first output frame at or after its exact time. What is the same for every kind
// of music lives here (passes and repeats, pause, continue and stop, transposition); what the
// events sound like is the Sink's business.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sbsim/sequencer/event_stream.h"

namespace sbsim::seq {

class Sink {
  public:
    virtual ~Sink() = default;
    // A channel message, meta or system-exclusive event, notes already transposed.
    virtual void play_event(const Event& e, const Timeline& timeline) = 0;
    // Every sounding note off at once (stop, pause); at a stop, the releases of the held
    // notes follow.
    virtual void silence() = 0;
    // The last pass is over and its notes released; what still sounds may ring out.
    virtual void ended() { silence(); }
    // Produces the next `frames` frames of sound; the player interleaves it with events.
    virtual void render(std::size_t frames) = 0;
};

// The repeat count the driver's callers pass as -1: repeat until stopped.
inline constexpr uint16_t repeat_forever = 65535;

// What the sequencer may dispatch: every rendered frame earns `events_per_frame`, and at most
// `event_burst` can be saved up. Real music stays far below both (a burst of a few hundred
// events at a tick, a few thousand a second); a file of thousands of events at one tick, or a
// pass shorter than a frame repeated for ever, is played late instead of taking the machine.
inline constexpr double events_per_frame = 0.25;
inline constexpr double event_burst = 1024;

class Player {
  public:
    Player(Sink& sink, double frames_per_second);

    // Takes the music; stops what played. The clock keeps its rate.
    void load(Timeline timeline);
    bool has_music() const { return !timeline_.events.empty(); }
    const Timeline& timeline() const { return timeline_; }

    void play();   // from the start, with the repeat count set
    void stop();   // silence, back to the start
    void pause();  // silence, position kept
    // The clock runs on; the held notes are struck again unless they still sound.
    void resume(bool strike_held = true);

    bool playing() const { return state_ == State::playing; }
    bool paused() const { return state_ == State::paused; }

    // Ticks per second; may change at any moment, even from within play_event.
    void set_tick_rate(double ticks_per_second);
    double tick_rate() const { return tick_rate_; }

    // Semitones added to every note from now on; notes already sounding end as they began.
    void set_transpose(int semitones) { transpose_ = semitones; }
    int transpose() const { return transpose_; }
    // Channels (bit n = channel n) whose notes are never transposed, such as drums.
    void set_fixed_pitch_channels(uint16_t mask) { fixed_pitch_ = mask; }

    // Passes still to play after the current one; repeat_forever never runs out. Counts the
    // remaining passes of what plays now as well as of every later play.
    void set_repeat(uint16_t count);
    uint16_t repeat() const { return repeat_; }

    // Renders `frames` frames, dispatching the events that fall within them.
    void run(std::size_t frames);

    double position_ticks() const { return tick_pos_; }

  private:
    enum class State { stopped, playing, paused };
    struct Held {
        uint8_t sounding = 0;  // the transposed key + 1; 0 when not held
        uint8_t velocity = 0;
    };

    void dispatch_due();
    bool may_dispatch() const { return credit_ >= 1; }
    void dispatch(const Event& e);
    void end_pass();
    void release_held();
    double next_tick() const;

    Sink& sink_;
    double frames_per_second_;
    Timeline timeline_;
    State state_ = State::stopped;
    std::size_t next_ = 0;
    double tick_pos_ = 0;
    double tick_rate_ = 96;
    int transpose_ = 0;
    uint16_t fixed_pitch_ = 0;
    uint16_t repeat_ = 0;
    uint32_t passes_left_ = 0;
    double credit_ = event_burst;  // events that may still be dispatched, see event_burst
    std::array<std::array<Held, 128>, 16> held_{};
};

}  // namespace sbsim::seq
