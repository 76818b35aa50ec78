// One OPL2-compatible chip from libadplug's emulators, generating mono sound at its native
// rate (the chip's 14.318 MHz clock / 288).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sbsim/fm/fm_engine.h"

namespace sbsim::fm {

inline constexpr int opl_native_rate = 49716;

// The chip's registers by group. An operator group is addressed with an operator's offset, a
// channel group with a channel number (0 to 8).
namespace opl {

inline constexpr uint8_t test = 0x01;         // bit waveform_select lets operators pick waveforms
inline constexpr uint8_t note_select = 0x08;  // composite sine mode and keyboard split
inline constexpr uint8_t rhythm = 0xBD;       // vibrato and tremolo depth, rhythm mode, drum keys

inline constexpr uint8_t op_character = 0x20;  // tremolo, vibrato, sustain, key scaling, multiple
inline constexpr uint8_t op_level = 0x40;      // key scaling level, total level
inline constexpr uint8_t op_attack_decay = 0x60;
inline constexpr uint8_t op_sustain_release = 0x80;
inline constexpr uint8_t op_waveform = 0xE0;

inline constexpr uint8_t ch_fnum_low = 0xA0;
inline constexpr uint8_t ch_key_block_fnum = 0xB0;  // key on, block, frequency number bits 8-9
inline constexpr uint8_t ch_feedback_connection = 0xC0;

// The carrier of a channel's operator pair lies this far after its modulator.
inline constexpr uint8_t carrier_offset = 3;

// Bits and fields.
inline constexpr uint8_t waveform_select = 0x20;           // in test
inline constexpr uint8_t key_on = 0x20;                    // in ch_key_block_fnum
inline constexpr uint8_t rhythm_mode = 0x20;               // in rhythm
inline constexpr uint8_t total_level = 0x3F;               // in op_level; above it key scaling
inline constexpr uint8_t waveform_bits = 0x03;             // the four waveforms of the OPL2
inline constexpr uint8_t feedback_connection_bits = 0x0F;  // higher bits are OPL3 outputs
inline constexpr uint8_t additive = 0x01;                  // in ch_feedback_connection
inline constexpr uint8_t bass_drum_key = 0x10, snare_key = 0x08, tom_key = 0x04, cymbal_key = 0x02,
                         hi_hat_key = 0x01;  // in rhythm

}  // namespace opl

class OplChip {
  public:
    virtual ~OplChip() = default;
    virtual void reset() = 0;
    virtual void write(uint8_t reg, uint8_t value) = 0;
    virtual void generate(int16_t* mono, std::size_t frames) = 0;
};

std::unique_ptr<OplChip> make_opl_chip(FmEmulator which);

}  // namespace sbsim::fm
