/*
 * Parses a CMF image in stages: size and signature, header words, instrument records, then the
 * music block, which the sequencer's stream reader decodes. A failed check at any stage returns
 * nothing, so a caller never receives a partly filled file.
 */
#include "sbsim/fm/cmf_file.h"

#include <cstring>

namespace sbsim::fm {

namespace {

// Low byte first: 0x28 0x00 reads as 40. The caller ensures that both bytes exist.
uint16_t word_at(std::span<const uint8_t> bytes, std::size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

Instrument instrument_at(std::span<const uint8_t> r) {
    return Instrument{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10]};
}

}  // namespace

std::optional<CmfFile> read_cmf(std::span<const uint8_t> bytes) {
    // The minimum of 38 bytes covers every fixed header read below, up to the word at 36.
    if (bytes.size() < cmf_header_size_1_0 || bytes.size() > max_cmf_bytes) return std::nullopt;
    if (std::memcmp(bytes.data(), "CTMF", 4) != 0) return std::nullopt;
    CmfFile cmf;
    cmf.version = word_at(bytes, 4);
    if (cmf.version != cmf_version_1_0 && cmf.version != cmf_version_1_1) return std::nullopt;
    std::size_t instrument_offset = word_at(bytes, 6);
    std::size_t music_offset = word_at(bytes, 8);
    cmf.ticks_per_quarter = word_at(bytes, 10);
    cmf.ticks_per_second = word_at(bytes, 12);
    if (cmf.ticks_per_second == 0) return std::nullopt;  // a clock that never ticks
    // Version 1.0 keeps the count in one byte, 1.1 in a word.
    std::size_t count = cmf.version == cmf_version_1_0 ? bytes[36] : word_at(bytes, 36);

    // The first test keeps the subtraction from wrapping. With 100 bytes and an offset of 40, 60 /
    // 16 allows three records and refuses four.
    if (instrument_offset > bytes.size() ||
        count > (bytes.size() - instrument_offset) / instrument_record_size) {
        return std::nullopt;
    }
    cmf.instruments.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        cmf.instruments.push_back(instrument_at(
            bytes.subspan(instrument_offset + i * instrument_record_size, instrument_record_size)));
    }

    std::size_t header_size =
        cmf.version == cmf_version_1_0 ? cmf_header_size_1_0 : cmf_header_size;
    // Music may not overlap the header and needs at least one byte.
    if (music_offset < header_size || music_offset >= bytes.size()) return std::nullopt;
    seq::StreamLimits limits;
    limits.max_events = bytes.size();  // no event is shorter than a byte
    if (seq::read_event_stream(bytes.subspan(music_offset), cmf.music, 0, limits) !=
        seq::StreamError::none) {
        return std::nullopt;
    }
    return cmf;
}

}  // namespace sbsim::fm
