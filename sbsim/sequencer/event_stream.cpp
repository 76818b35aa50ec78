/*
 * Decodes streams of delta-timed MIDI events into a Timeline and orders what several streams left
 * there. read_event_stream turns deltas into absolute ticks, carries the running status from
 * message to message and copies meta and system-exclusive bytes into the timeline's shared data.
 * It appends without sorting, so after reading several tracks the caller runs sort_by_time once.
 */
#include "sbsim/sequencer/event_stream.h"

#include <algorithm>

namespace sbsim::seq {

// Each byte adds seven bits, high ones first: 81 48 gives (1 << 7) | 0x48 = 200. Four bytes make
// at most 28 bits, so `value` cannot overflow.
bool read_varlen(std::span<const uint8_t> bytes, std::size_t& pos, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= bytes.size()) return false;
        uint8_t b = bytes[pos++];
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) return true;  // the last byte of the quantity
    }
    return false;
}

namespace {

// Channel messages with one data byte: program change and channel pressure.
int data_bytes_of(uint8_t status) {
    const auto kind = static_cast<Status>(status & kind_bits);
    return (kind == Status::program || kind == Status::channel_pressure) ? 1 : 2;
}

}  // namespace

StreamError read_event_stream(std::span<const uint8_t> bytes, Timeline& out, uint16_t track,
                              const StreamLimits& limits) {
    std::size_t pos = 0;
    uint64_t tick = 0;
    uint8_t running = 0;
    while (pos < bytes.size()) {
        uint32_t delta = 0;
        if (!read_varlen(bytes, pos, delta)) return StreamError::truncated;
        tick += delta;
        if (pos >= bytes.size()) return StreamError::truncated;
        // Counts the events already in `out`, so the limit covers all the tracks read into one
        // timeline together.
        if (out.events.size() >= limits.max_events) return StreamError::too_many_events;

        Event e;
        e.tick = tick;
        e.track = track;
        // Only peeked at: under running status this byte is already the first data byte and must
        // stay unread.
        const uint8_t first = bytes[pos];
        const auto system = static_cast<Status>(first);
        if (system == Status::meta || system == Status::system_exclusive ||
            system == Status::escape) {
            ++pos;
            e.status = first;
            running = 0;  // system messages cancel running status
            if (system == Status::meta) {
                if (pos >= bytes.size()) return StreamError::truncated;
                e.data1 = bytes[pos++];
            }
            uint32_t size = 0;
            if (!read_varlen(bytes, pos, size)) return StreamError::truncated;
            if (size > bytes.size() - pos) return StreamError::truncated;
            // An offset rather than a pointer, since `data` may reallocate as it grows.
            e.data_offset = static_cast<uint32_t>(out.data.size());
            e.data_size = size;
            out.data.insert(out.data.end(), bytes.begin() + pos, bytes.begin() + pos + size);
            pos += size;
            out.events.push_back(e);
            if (system == Status::meta && e.data1 == meta_end_of_track) {
                // An earlier track may have ended later; a shorter one must not pull the end back.
                out.end_tick = std::max(out.end_tick, tick);
                return StreamError::none;
            }
            continue;
        }
        // Real-time bytes have no place here.
        if (first >= first_system_status) return StreamError::bad_status;
        // After 90 3C 40, the bytes 00 3E 40 are a delta of 0 and another note-on, for key 3E.
        // Zero in `running` means there is no status to reuse.
        if (first >= first_status) {
            running = first;
            ++pos;
        } else if (running == 0) {
            return StreamError::bad_status;
        }
        e.status = running;
        int count = data_bytes_of(running);
        if (bytes.size() - pos < static_cast<std::size_t>(count)) return StreamError::truncated;
        e.data1 = bytes[pos++];
        if (count == 2) e.data2 = bytes[pos++];
        // data2 is still 0 after a one-byte message, so a single test serves both lengths.
        if ((e.data1 | e.data2) >= first_status) return StreamError::bad_data;
        out.events.push_back(e);
        out.end_tick = std::max(out.end_tick, tick);
    }
    return limits.require_end ? StreamError::no_end : StreamError::none;
}

void sort_by_time(Timeline& timeline) {
    // Stability matters within a track: a note-off and a new note-on for the same key at one tick
    // must not swap.
    std::stable_sort(timeline.events.begin(), timeline.events.end(),
                     [](const Event& a, const Event& b) {
                         return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
                     });
}

}  // namespace sbsim::seq
