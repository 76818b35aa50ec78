// Turns note, program and controller messages into OPL register writes: nine melodic voices,
// or six and the five rhythm instruments in rhythm mode. Notes are given to voices as they come
// (a channel can play chords); when all are busy the oldest note gives way.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sbsim/fm/cmf_file.h"
#include "sbsim/fm/opl_chip.h"

namespace sbsim::fm {

// In rhythm mode these channels play the rhythm instruments instead of melodic voices.
inline constexpr int first_rhythm_channel = 11;  // bass drum, snare, tom, cymbal, hi-hat
inline constexpr uint16_t rhythm_channel_mask = 0xF800;

class FmVoices {
  public:
    explicit FmVoices(OplChip& chip) : chip_(chip) { reset({}); }

    // Back to the state of a fresh play: the chip cleared, melodic mode, channel n on
    // instrument n (instrument 0 where there are fewer).
    void reset(std::vector<Instrument> instruments);
    void rewind();
    // The instruments of the next rewind; what sounds now goes on as it is.
    void set_instruments(std::vector<Instrument> instruments) {
        instruments_ = std::move(instruments);
    }

    void note_on(int channel, int key, int velocity);
    void note_off(int channel, int key);
    void program(int channel, int instrument);
    void pitch_bend(int channel, int value);  // 0..16383, 8192 = none; two semitones each way
    void set_rhythm(bool on);
    bool rhythm() const { return rhythm_; }
    // Every voice off and silent at once; the instruments are loaded again by the next notes.
    void silence();
    // Every note of one channel released as its instrument releases it.
    void release_channel(int channel);
    // Every voice of one channel silent at once, released notes included.
    void silence_channel(int channel);

  private:
    struct Voice {
        bool on = false;
        int channel = -1;
        int key = 0;
        int velocity = 0;
        int instrument = -1;  // loaded on the chip; -1 = none
        uint64_t since = 0;   // when it last started or ended, for choosing voices
        uint8_t block_fnum_high = 0;
    };

    int melodic_voices() const { return rhythm_ ? 6 : 9; }
    int choose_voice(int channel);
    const Instrument& instrument_of(int channel) const;
    void load(int voice, const Instrument& ins, int velocity);
    void set_pitch(int voice, int channel, int key, bool keyed);
    void rhythm_on(int drum, int key, int velocity);
    void rhythm_off(int drum);
    void silence_voice(int voice);

    OplChip& chip_;
    std::vector<Instrument> instruments_;
    std::array<int, 16> programs_{};
    std::array<int, 16> bends_{};
    std::array<Voice, 9> voices_{};
    bool rhythm_ = false;
    uint8_t rhythm_bits_ = 0;  // the drum keys held in opl::rhythm
    uint64_t clock_ = 0;
};

}  // namespace sbsim::fm
