// Small standard MIDI files written by hand, for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sbsim::test {

using Bytes = std::vector<uint8_t>;

// Splits v into groups of seven bits, lowest first, then writes them in reverse with the top bit
// set on all but the last: 192 becomes 0x81 0x40. The buffer has room for four groups, so v must
// stay below 2^28. Zero still gives one byte.
inline void put_varlen(Bytes& out, uint32_t v) {
    uint8_t buf[4];
    int n = 0;
    do {
        buf[n++] = v & 0x7F;
        v >>= 7;
    } while (v != 0);
    while (n-- > 0) out.push_back(static_cast<uint8_t>(buf[n] | (n > 0 ? 0x80 : 0)));
}

// Writes the low `bytes` bytes of v, highest first; higher bits are dropped, and bytes may be at
// most 4.
inline void put_be(Bytes& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// One track: events as {delta, bytes...}; an end-of-track is appended.
struct TrackEvent {
    uint32_t delta;
    std::vector<uint8_t> bytes;
};

// With end false the chunk length is still exact, so a test can leave out the end-of-track event
// or supply its own.
inline Bytes track_chunk(std::initializer_list<TrackEvent> events, bool end = true) {
    Bytes body;
    for (const TrackEvent& e : events) {
        put_varlen(body, e.delta);
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    if (end) {
        put_varlen(body, 0);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
    }
    Bytes chunk{'M', 'T', 'r', 'k'};
    put_be(chunk, uint32_t(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

inline Bytes smf(uint16_t format, uint16_t division, std::initializer_list<Bytes> tracks) {
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    put_be(out, format, 2);
    put_be(out, uint32_t(tracks.size()), 2);
    put_be(out, division, 2);
    for (const Bytes& t : tracks) out.insert(out.end(), t.begin(), t.end());
    return out;
}

// 250000 is 0x03D090, so its data bytes are 03 D0 90.
inline std::vector<uint8_t> tempo(uint32_t us) {
    return {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)};
}

}  // namespace sbsim::test
