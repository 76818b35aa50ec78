/*
 * Turns the bytes of a standard MIDI file into one time-ordered timeline and works out how long a
 * pass of it lasts. read_smf checks the header, lets seq::read_event_stream append each track to
 * the same timeline, sorts the result and only then makes sure a tempo stands at tick 0.
 * duration_seconds walks that timeline, so it needs the sorted order and the nonzero
 * ticks_per_quarter that read_smf leaves.
 */
#include "sbsim/midi/smf_file.h"

#include <algorithm>
#include <cstring>

namespace sbsim::midi {

namespace {

// No bounds check here: the caller makes sure that four bytes exist from `at`.
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}
uint16_t be16(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

bool has_tag(std::span<const uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

// A tempo event at tick 0 ahead of everything, unless the music already opens with one.
void start_with_tempo(seq::Timeline& music) {
    for (const seq::Event& e : music.events) {
        if (e.tick != 0) break;
        if (e.kind() == seq::Status::meta && e.data1 == seq::meta_tempo && tempo_of(e, music) != 0)
            return;
    }
    seq::Event tempo;
    tempo.status = seq::status_byte(seq::Status::meta);
    tempo.data1 = seq::meta_tempo;
    // Taken before the bytes are appended, so it points at the first of them: 500000 is 0x07A120,
    // stored as 07 A1 20.
    tempo.data_offset = static_cast<uint32_t>(music.data.size());
    tempo.data_size = 3;
    music.data.push_back(uint8_t(default_tempo_us >> 16));
    music.data.push_back(uint8_t(default_tempo_us >> 8));
    music.data.push_back(uint8_t(default_tempo_us));
    music.events.insert(music.events.begin(), tempo);
}

}  // namespace

uint32_t tempo_of(const seq::Event& e, const seq::Timeline& timeline) {
    // The size test must come before b[2] is read. A stored tempo of zero also yields 0, so
    // callers treat it as no tempo at all.
    if (e.kind() != seq::Status::meta || e.data1 != seq::meta_tempo || e.data_size != 3) return 0;
    auto b = timeline.bytes_of(e);
    return (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | b[2];
}

std::optional<SmfFile> read_smf(std::span<const uint8_t> bytes) {
    if (bytes.size() < 14 || bytes.size() > max_file_bytes || !has_tag(bytes, 0, "MThd"))
        return std::nullopt;
    const uint32_t header_size = be32(bytes, 4);
    // A header longer than six bytes is accepted; its extra bytes are skipped when `pos` is set.
    if (header_size < 6 || header_size > bytes.size() - 8) return std::nullopt;
    SmfFile smf;
    smf.format = be16(bytes, 8);
    const uint16_t tracks = be16(bytes, 10);
    const uint16_t division = be16(bytes, 12);
    // SMPTE time (top bit set) has no quarter note to hang a tempo on.
    if (smf.format > 1 || tracks == 0 || (division & 0x8000) || division == 0) return std::nullopt;
    smf.ticks_per_quarter = division;

    std::size_t pos = 8 + header_size;
    uint16_t track = 0;
    while (track < tracks && pos + 8 <= bytes.size()) {
        const uint32_t size = be32(bytes, pos + 4);
        // The loop condition guarantees pos + 8 <= bytes.size(), so this subtraction cannot wrap.
        if (size > bytes.size() - pos - 8) return std::nullopt;  // truncated
        auto chunk = bytes.subspan(pos + 8, size);
        // Chunks with another tag are stepped over and do not count towards `tracks`.
        if (has_tag(bytes, pos, "MTrk")) {
            // The chunk is complete, so a missing end-of-track only means a careless writer.
            seq::StreamLimits limits;
            limits.require_end = false;
            if (seq::read_event_stream(chunk, smf.music, track, limits) != seq::StreamError::none)
                return std::nullopt;
            ++track;
        }
        pos += 8 + size;
    }
    if (track < tracks) return std::nullopt;  // tracks missing: the file was cut short
    // Must come before start_with_tempo, which looks for a tempo only among the leading events at
    // tick 0.
    seq::sort_by_time(smf.music);
    if (smf.music.events.empty()) return std::nullopt;
    start_with_tempo(smf.music);
    return smf;
}

double duration_seconds(const SmfFile& smf) {
    double seconds = 0;
    uint64_t at = 0;
    uint32_t tempo = default_tempo_us;
    for (const seq::Event& e : smf.music.events) {
        uint32_t t = tempo_of(e, smf.music);
        if (t == 0) continue;
        // The span up to this event still runs at the previous tempo: 192 ticks at 96 per quarter
        // and 500000 us last 1 second.
        seconds += double(e.tick - at) * tempo / 1e6 / smf.ticks_per_quarter;
        at = e.tick;
        tempo = t;
    }
    seconds += double(smf.music.end_tick - at) * tempo / 1e6 / smf.ticks_per_quarter;
    return seconds;
}

}  // namespace sbsim::midi
