/*
 * Serialises tick-stamped messages into two file formats that share one track encoding. CMF is a
 * little-endian header with offsets, followed by title, instrument records and a single track; a
 * standard MIDI file is a series of big-endian chunks, each led by its length. Offsets and lengths
 * are worked out before the data they describe is appended, so the order of the appends has to
 * match the arithmetic.
 */
#include "tools/music/smf_writer.h"

#include <algorithm>

#include "sbsim/fm/cmf_file.h"

namespace zb::music {

namespace {

// Seven-bit groups are collected lowest first and written highest first, with the top bit set on
// all but the last byte: 200 becomes 81 48 in hex. Zero still yields one byte. Four groups hold 28
// bits, so values must not exceed 0x0FFFFFFF.
void put_varlen(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0 && n < 4);
    while (n > 1) out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// Low byte first, as CMF wants it; the MIDI helpers below put the high byte first. Bits above the
// sixteenth are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put16_be(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void put32_be(std::vector<uint8_t>& out, uint32_t v) {
    put16_be(out, v >> 16);
    put16_be(out, v & 0xFFFF);
}

}  // namespace

// Sorts its own copy. The sort has to be stable: messages on one tick keep the caller's order,
// which matters for a program change before its note or a note-off before the next note-on.
std::vector<uint8_t> encode_track(std::vector<TimedMessage> messages, uint32_t end_tick) {
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.tick < b.tick; });
    std::vector<uint8_t> out;
    uint32_t now = 0;
    // Zero is no status byte, so the first channel message is written in full.
    uint8_t running = 0;
    for (const TimedMessage& m : messages) {
        // Skipped before the delta is written; otherwise a delta time would stand in the track
        // without an event.
        if (m.bytes.empty()) continue;
        put_varlen(out, m.tick - now);
        now = m.tick;
        uint8_t status = m.bytes[0];
        auto from = m.bytes.begin();
        if (status == 0xFF) {  // meta: FF type, then the length before the data
            out.push_back(0xFF);
            // The length is not part of the stored message and is put in here: FF 51 07 A1 20 goes
            // out as FF 51 03 07 A1 20.
            out.push_back(m.bytes.size() > 1 ? m.bytes[1] : 0);
            uint32_t size = m.bytes.size() > 2 ? static_cast<uint32_t>(m.bytes.size() - 2) : 0;
            put_varlen(out, size);
            if (size > 0) out.insert(out.end(), m.bytes.begin() + 2, m.bytes.end());
            // A meta event cancels running status, so the next channel message must repeat its
            // status byte.
            running = 0;
            continue;
        }
        // After 90 3C 64, the message 90 40 64 is written as 40 64.
        if (status == running) ++from;
        running = status;
        out.insert(out.end(), from, m.bytes.end());
    }
    // Taking the maximum keeps the unsigned difference from wrapping when a message lies beyond
    // end_tick.
    put_varlen(out, std::max(end_tick, now) - now);
    out.insert(out.end(), {0xFF, 0x2F, 0x00});
    return out;
}

std::vector<uint8_t> write_cmf(const CmfSong& song) {
    constexpr auto header = static_cast<uint16_t>(sbsim::fm::cmf_header_size);
    std::vector<uint8_t> out{'C', 'T', 'M', 'F'};
    // Offset 0 stands for no title; otherwise the title follows the header directly.
    uint16_t title_offset = song.title.empty() ? 0 : header;
    // The extra byte is the title's closing zero. With the 40-byte header, a three-letter title
    // and two 16-byte records, instruments start at 44 and music at 76. The offsets are 16-bit
    // words, so title and records together have to fit that range.
    auto instrument_offset =
        static_cast<uint16_t>(header + (song.title.empty() ? 0 : song.title.size() + 1));
    auto music_offset = static_cast<uint16_t>(
        instrument_offset + sbsim::fm::instrument_record_size * song.instruments.size());
    put16(out, sbsim::fm::cmf_version_1_1);
    put16(out, instrument_offset);
    put16(out, music_offset);
    put16(out, song.ticks_per_quarter);
    put16(out, song.ticks_per_second);
    put16(out, title_offset);
    put16(out, 0);  // composer
    put16(out, 0);  // remarks
    // One flag per channel, taken from the low four bits of channel messages; statuses from F0 up
    // carry no channel and are left out.
    std::array<uint8_t, 16> used{};
    for (const TimedMessage& m : song.messages) {
        if (!m.bytes.empty() && m.bytes[0] >= 0x80 && m.bytes[0] < 0xF0) used[m.bytes[0] & 15] = 1;
    }
    out.insert(out.end(), used.begin(), used.end());
    put16(out, static_cast<uint32_t>(song.instruments.size()));
    put16(out, static_cast<uint32_t>(song.ticks_per_second));  // basic tempo
    if (!song.title.empty()) {
        out.insert(out.end(), song.title.begin(), song.title.end());
        out.push_back(0);
    }
    for (const InstrumentRecord& r : song.instruments) out.insert(out.end(), r.begin(), r.end());
    std::vector<uint8_t> track = encode_track(song.messages, song.end_tick);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

std::vector<uint8_t> write_smf(uint16_t ticks_per_quarter, uint32_t microseconds_per_quarter,
                               const std::vector<MidiTrack>& tracks, uint32_t end_tick) {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    put32_be(out, 6);
    put16_be(out, 1);
    // One more than the parts, for the tempo track added below.
    put16_be(out, static_cast<uint32_t>(tracks.size() + 1));
    put16_be(out, ticks_per_quarter);
    auto add_track = [&](const std::string& name, std::vector<TimedMessage> messages) {
        std::vector<uint8_t> name_meta{0xFF, 0x03};
        name_meta.insert(name_meta.end(), name.begin(), name.end());
        // Placed first at tick 0, where the stable sort keeps it ahead of the part's own messages.
        messages.insert(messages.begin(), TimedMessage{0, name_meta});
        std::vector<uint8_t> body = encode_track(std::move(messages), end_tick);
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        put32_be(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
    };
    // The tempo event has room for the low 24 bits: 500000 is written as 07 A1 20.
    uint32_t t = microseconds_per_quarter;
    add_track("tempo", {TimedMessage{0,
                                     {0xFF, 0x51, static_cast<uint8_t>(t >> 16),
                                      static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t)}}});
    for (const MidiTrack& track : tracks) add_track(track.name, track.messages);
    return out;
}

}  // namespace zb::music
