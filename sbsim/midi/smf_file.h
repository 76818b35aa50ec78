// Standard MIDI files, formats 0 and 1: the tracks merged into one timeline in the file's own
// ticks (a quarter note = `ticks_per_quarter`), tempo changes kept as meta events.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "sbsim/sequencer/event_stream.h"

namespace sbsim::midi {

// A quarter note lasts this long until the first tempo event: 120 beats per minute.
inline constexpr uint32_t default_tempo_us = 500000;
// Bigger files are refused: the game's music and real-world songs are far smaller.
inline constexpr std::size_t max_file_bytes = 4u << 20;

struct SmfFile {
    uint16_t format = 0;
    uint16_t ticks_per_quarter = 0;
    seq::Timeline music;  // begins with a tempo event at tick 0, so every pass starts alike
};

// Nothing for a file that is not a format 0 or 1 MIDI file with a metrical division, or that is
// truncated or corrupt anywhere.
std::optional<SmfFile> read_smf(std::span<const uint8_t> bytes);

// The microseconds per quarter note of a tempo meta event, 0 when it is malformed.
uint32_t tempo_of(const seq::Event& e, const seq::Timeline& timeline);

// Seconds one pass of the music lasts, following its tempo map.
double duration_seconds(const SmfFile& smf);

}  // namespace sbsim::midi
