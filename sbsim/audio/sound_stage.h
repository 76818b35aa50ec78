// What every engine's sound passes on its way out, and every move between playing and silence
// made without a click: the high-pass, the fades of STOP and PAUSE, the ring-out at the end, a
// CONTINUE that turns a fade back, and a new play that waits for the old sound's fade before
// the engine starts afresh. The engine gives the raw sound; the stage decides when.
#pragma once

#include <cstddef>
#include <vector>

#include "sbsim/audio/ending.h"
#include "sbsim/audio/high_pass.h"

namespace sbsim {

// After a fade the voices go on, unheard, this long before they are cut: a CONTINUE within
// it finds the notes where they were and needs to strike none again.
inline constexpr double fade_linger_seconds = 0.02;

class SoundStage {
  public:
    // What the engine behind the stage does for it.
    class Source {
      public:
        virtual ~Source() = default;
        // Puts `frames` frames of raw sound (the stage's channels, interleaved) into `out`,
        // which holds silence.
        // `advance`: the music moves on; without it only what sounds now goes on sounding.
        virtual void produce(float* out, std::size_t frames, bool advance) = 0;
        // Whether everything produced in the last call was quiet.
        virtual bool died_away() const = 0;
        // The sound has ended: every voice off and still.
        virtual void cut() = 0;
        // A play waiting for the old sound's end begins now: the voices as for a fresh start.
        virtual void restart() = 0;
    };

    // `channels` (1 or 2) interleaved at `rate` frames per second.
    SoundStage(int rate, int channels);

    // A play from the start. With nothing sounding the source restarts at once; otherwise the
    // old sound fades out first and the restart follows within stop_fade_seconds.
    void play(Source& source);
    void fade_out() {  // STOP and PAUSE
        ending_.fade_out();
        sound_after_ = false;
    }
    void ring_out() { ending_.ring_out(); }  // the music ended by itself
    // CONTINUE. True when the held notes must be struck again: their sound had ended. Before
    // it had, the pause's fade turns back and the notes sound on as they were.
    bool resume();

    // Whether a fade or a ring-out is under way: the music's own events wait, since the notes
    // they would touch are the ones fading.
    bool ending() const { return ending_.ending(); }
    // The engine must render while this holds.
    bool audible() const { return ending_.audible() || linger_ > 0; }

    // Adds `frames` stereo frames of the source's sound to `stereo`. False when nothing was
    // added: the sound had ended before this block.
    bool render(float* stereo, std::size_t frames, Source& source);

  private:
    void end(Source& source);
    void faded(Source& source);

    int channels_;
    std::size_t linger_length_;
    std::size_t linger_ = 0;  // frames the voices still run unheard after a fade
    HighPass high_pass_;
    Ending ending_;
    bool restart_due_ = false;  // a play waits for the fade of the sound before it
    bool sound_after_ = false;  // and sounds once it has begun, unless stopped or paused since
    std::vector<float> block_;
};

}  // namespace sbsim
