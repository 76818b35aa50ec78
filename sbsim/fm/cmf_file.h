// The CMF music file: a header, OPL instrument records and a music block of delta-timed
// MIDI-style events. The reader checks every offset and length against the bytes it has.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sbsim/sequencer/event_stream.h"

namespace sbsim::fm {

// One instrument record: the OPL register values for a two-operator voice, in file order.
struct Instrument {
    uint8_t mod_char = 0, car_char = 0;        // 0x20: tremolo, vibrato, sustain, KSR, multiple
    uint8_t mod_level = 0, car_level = 0;      // 0x40: key scaling level, total level
    uint8_t mod_attack = 0, car_attack = 0;    // 0x60: attack, decay
    uint8_t mod_sustain = 0, car_sustain = 0;  // 0x80: sustain level, release
    uint8_t mod_wave = 0, car_wave = 0;        // 0xE0: waveform
    uint8_t feedback = 0;                      // 0xC0: feedback, connection
};
inline constexpr std::size_t instrument_record_size = 16;

struct CmfFile {
    uint16_t version = 0;
    uint16_t ticks_per_quarter = 0;
    uint16_t ticks_per_second = 0;
    std::vector<Instrument> instruments;
    seq::Timeline music;
};

// The versions read: 1.0 keeps its instrument count in one byte and has a shorter header.
inline constexpr uint16_t cmf_version_1_0 = 0x0100;
inline constexpr uint16_t cmf_version_1_1 = 0x0101;

// Larger files are refused: real ones are a few kilobytes.
inline constexpr std::size_t max_cmf_bytes = 1u << 20;
inline constexpr std::size_t cmf_header_size = 40;
inline constexpr std::size_t cmf_header_size_1_0 = 38;

// Nothing when the bytes are not a well-formed CMF file.
std::optional<CmfFile> read_cmf(std::span<const uint8_t> bytes);

}  // namespace sbsim::fm
