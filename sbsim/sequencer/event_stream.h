// MIDI-style event streams as CMF music blocks and standard MIDI file tracks store them: each
// event is a variable-length delta time followed by a channel message (running status allowed),
// a system-exclusive message or a meta event. Everything read is bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sbsim::seq {

// What a status byte says: for a channel message its top four bits (the channel in the low
// four), for the others the whole byte.
enum class Status : uint8_t {
    note_off = 0x80,
    note_on = 0x90,  // with velocity 0 a note-off
    key_pressure = 0xA0,
    controller = 0xB0,
    program = 0xC0,
    channel_pressure = 0xD0,
    pitch_bend = 0xE0,
    system_exclusive = 0xF0,
    escape = 0xF7,  // system exclusive continued, or any bytes
    meta = 0xFF,
};

// A channel message's status byte: the kind in the high four bits, the channel in the low.
inline constexpr uint8_t kind_bits = 0xF0, channel_bits = 0x0F;

inline constexpr uint8_t status_byte(Status kind, int channel = 0) {
    return static_cast<uint8_t>(static_cast<uint8_t>(kind) | (channel & channel_bits));
}
// Below it data bytes; from it system messages.
inline constexpr uint8_t first_status = 0x80, first_system_status = 0xF0;

// Channel mode controllers.
inline constexpr uint8_t all_sound_off = 120;  // cut at once
inline constexpr uint8_t all_notes_off = 123;  // every note released

struct Event {
    uint64_t tick = 0;         // absolute, in the stream's clock ticks
    uint8_t status = 0;        // a channel message, system exclusive or meta: see Status
    uint8_t data1 = 0;         // key, controller or program; the meta type of a meta event
    uint8_t data2 = 0;         // velocity, controller value...
    uint16_t track = 0;        // keeps merged tracks in a stable order
    uint32_t data_offset = 0;  // meta and system-exclusive bytes, in Timeline::data
    uint32_t data_size = 0;

    bool is_channel_message() const {
        return status >= first_status && status < first_system_status;
    }
    Status kind() const {
        return static_cast<Status>(is_channel_message() ? status & kind_bits : status);
    }
    uint8_t channel() const { return status & channel_bits; }
    bool is_note_on() const { return kind() == Status::note_on && data2 != 0; }
    bool is_note_off() const {
        return kind() == Status::note_off || (kind() == Status::note_on && data2 == 0);
    }
    // A note's key, a key pressure: what the player follows per key.
    bool is_key_message() const {
        return kind() == Status::note_off || kind() == Status::note_on ||
               kind() == Status::key_pressure;
    }
};

inline constexpr uint8_t meta_end_of_track = 0x2F;
inline constexpr uint8_t meta_tempo = 0x51;

struct Timeline {
    std::vector<Event> events;  // in time order
    std::vector<uint8_t> data;
    uint64_t end_tick = 0;  // where one pass ends: the end-of-track event, else the last event

    std::span<const uint8_t> bytes_of(const Event& e) const {
        return std::span<const uint8_t>(data).subspan(e.data_offset, e.data_size);
    }
};

enum class StreamError { none, truncated, bad_status, bad_data, no_end, too_many_events };

struct StreamLimits {
    std::size_t max_events = 1u << 20;  // bounds memory whatever the input claims
    bool require_end = true;            // the stream must close with the end-of-track event
};

// Reads at most four bytes of a variable-length quantity at `pos`, advancing it.
// False when the bytes end first or the quantity is longer than four bytes.
bool read_varlen(std::span<const uint8_t> bytes, std::size_t& pos, uint32_t& value);

// Appends one stream's events to `out`, stopping at the
// end-of-track event. On an error `out` may hold part of the stream and should be dropped.
StreamError read_event_stream(std::span<const uint8_t> bytes, Timeline& out, uint16_t track = 0,
                              const StreamLimits& limits = {});

// Orders the events of several streams read into one timeline by tick, then by track, keeping
// each track's own order; the end is the latest end of any track.
void sort_by_time(Timeline& timeline);

}  // namespace sbsim::seq
