// Writes music files from timed MIDI-style messages: CMF (with OPL instrument records) and
// standard MIDI files. Shared by the music compiler and by tests that need small fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zb::music {

// One message at an absolute tick: a channel message, or a meta event as FF type data.
struct TimedMessage {
    uint32_t tick = 0;
    std::vector<uint8_t> bytes;
};

// Delta times as variable-length quantities, channel messages with running status, closed by
// the end-of-track event at `end_tick` (or at the last message if that is later).
std::vector<uint8_t> encode_track(std::vector<TimedMessage> messages, uint32_t end_tick);

using InstrumentRecord = std::array<uint8_t, 16>;

struct CmfSong {
    uint16_t ticks_per_quarter = 48;
    uint16_t ticks_per_second = 96;
    std::vector<InstrumentRecord> instruments;
    std::vector<TimedMessage> messages;
    uint32_t end_tick = 0;
    std::string title;
};
std::vector<uint8_t> write_cmf(const CmfSong& song);

struct MidiTrack {
    std::string name;
    std::vector<TimedMessage> messages;
};
// Format 1: a first track with the tempo, then one per part.
std::vector<uint8_t> write_smf(uint16_t ticks_per_quarter, uint32_t microseconds_per_quarter,
                               const std::vector<MidiTrack>& tracks, uint32_t end_tick);

}  // namespace zb::music
