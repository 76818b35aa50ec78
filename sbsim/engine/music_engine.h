// One kind of music the driver plays: FM (CMF files on an OPL chip) or MIDI (standard MIDI
// files on a software synthesizer). The service owns one engine per kind, calls it from its
// request thread and renders it from the audio thread, always under the mixer's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sbsim {

class MusicEngine {
  public:
    virtual ~MusicEngine() = default;

    // Replaces the loaded music. False when the bytes are not music this engine can play;
    // what was loaded before stays loaded then.
    virtual bool load(std::vector<uint8_t> file) = 0;
    virtual bool loaded() const = 0;

    virtual void play() = 0;    // from the start of the loaded music
    virtual void stop() = 0;    // every note off at once
    virtual void pause() = 0;   // every note off at once; position kept
    virtual void resume() = 0;  // continue a paused play

    virtual bool playing() const = 0;  // playing, not paused
    virtual bool paused() const = 0;

    // The number of the marker last passed (FM controller 0x66); 0 once the music has ended.
    virtual int marker() const = 0;

    // What the entry point's functions set (protocol::EntryFunction): the clock divisor of the
    // timer's input clock, the transposition in semitones, the repeat count (65535 = until
    // stopped).
    virtual void set_clock_divisor(uint16_t divisor) = 0;
    virtual void set_transpose(int semitones) = 0;
    virtual void set_repeat(uint16_t count) = 0;

    // Whether render() may still add sound, or must run to let it settle. While nothing holds
    // this the output need not render at all until a request changes an engine.
    virtual bool audible() const { return true; }

    // Adds the next `frames` stereo frames (interleaved L, R) at the output rate given when
    // the engine was made. Silence when nothing plays.
    virtual void render(float* stereo, std::size_t frames) = 0;
};

}  // namespace sbsim
