/*
 * Feeds hand-built MIDI files to read_smf and checks the merged event list, the end tick and the
 * length in seconds. One two-track file serves the tests of merging, tempo and truncation. The
 * other tests build small files of their own, some patched byte by byte to break a single rule.
 */
#include "sbsim/midi/smf_file.h"

#include <gtest/gtest.h>

#include "smf_builder.h"

namespace sbsim::test {
namespace {

using midi::read_smf;

// Deltas add up within each track: tempo changes fall at ticks 0 and 192, and the note events at
// 0, 96, 192 and 288. The first track therefore ends before the second, and the later end decides
// the length.
const Bytes kTwoTracks = smf(1, 96,
                             {track_chunk({{0, tempo(250000)}, {192, tempo(1000000)}}),
                              track_chunk({{0, {0xC0, 0}},
                                           {0, {0x90, 69, 100}},
                                           {96, {69, 0}},  // running status
                                           {96, {0x90, 72, 90}},
                                           {96, {0x80, 72, 0}}})});

TEST(SmfFile, MergesTracksByTimeWithRunningStatus) {
    auto file = read_smf(kTwoTracks);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->format, 1);
    EXPECT_EQ(file->ticks_per_quarter, 96);
    std::vector<std::pair<uint64_t, uint8_t>> seen;
    for (const auto& e : file->music.events) {
        if (e.status == 0xFF && e.data1 == seq::meta_end_of_track) continue;
        seen.emplace_back(e.tick, e.status);
    }
    // The comparison is ordered, so at ticks 0 and 192 it also requires the first track's tempo
    // event to come before the second track's events. The 0x90 at tick 96 has no status byte in
    // the file and must be carried over from the note before it.
    const std::vector<std::pair<uint64_t, uint8_t>> want{
        {0, 0xFF}, {0, 0xC0}, {0, 0x90}, {96, 0x90}, {192, 0xFF}, {192, 0x90}, {288, 0x80}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(file->music.end_tick, 288u);
}

TEST(SmfFile, DurationFollowsTheTempoMap) {
    auto file = read_smf(kTwoTracks);
    ASSERT_TRUE(file);
    // 192 ticks at a quarter of 0.25 s, then 96 ticks at 1 s.
    EXPECT_NEAR(midi::duration_seconds(*file), 0.5 + 1.0, 1e-9);
}

// 960 ticks at 480 a quarter are two quarters, at half a second each.
TEST(SmfFile, WithoutTempoEventsPlaysAt120BeatsPerMinute) {
    auto file = read_smf(smf(0, 480, {track_chunk({{0, {0x90, 60, 64}}, {960, {0x80, 60, 0}}})}));
    ASSERT_TRUE(file);
    const auto& first = file->music.events.front();
    EXPECT_EQ(midi::tempo_of(first, file->music), midi::default_tempo_us);
    EXPECT_NEAR(midi::duration_seconds(*file), 1.0, 1e-9);
}

TEST(SmfFile, RefusesWhatItCannotPlay) {
    const Bytes one_note = track_chunk({{0, {0x90, 60, 64}}, {96, {0x80, 60, 0}}});
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes bad_tag = smf(0, 96, {one_note});
    bad_tag[0] = 'X';
    Bytes long_header = smf(0, 96, {one_note});
    // Byte 7 is the lowest byte of the header length, which now claims 200 bytes in a file of 34.
    long_header[7] = 200;
    const Case cases[] = {
        {"empty", {}},
        {"not a MIDI file", bad_tag},
        {"header longer than the file", long_header},
        {"SMPTE division", smf(0, 0xE728, {one_note})},
        {"format 2", smf(2, 96, {one_note})},
        {"no tracks", smf(0, 96, {})},
        {"division 0", smf(0, 0, {one_note})},
        {"data byte without status", smf(0, 96, {track_chunk({{0, {60, 64}}})})},
        {"data byte with the top bit set", smf(0, 96, {track_chunk({{0, {0x90, 0x80, 1}}})})},
        {"fewer tracks than announced",
         [&] {
             Bytes b = smf(0, 96, {one_note});
             // Byte 11 is the low byte of the track count: two are announced, one follows.
             b[11] = 2;
             return b;
         }()},
    };
    for (const Case& c : cases) EXPECT_FALSE(read_smf(c.file)) << c.what;
}

TEST(SmfFile, EveryTruncationIsRefusedOrCleanlyShorter) {
    const Bytes whole = kTwoTracks;
    // Each cut shortens the last track chunk or removes more, so its stated length or the track
    // count no longer fits. Even the loss of the final byte must be refused.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        Bytes cut(whole.begin(), whole.begin() + n);
        EXPECT_FALSE(read_smf(cut)) << "cut at " << n;
    }
}

TEST(SmfFile, ToleratesAMissingEndOfTrackInACompleteChunk) {
    auto file = read_smf(smf(0, 96,
                             {track_chunk({{0, {0x90, 60, 64}}, {96, {0x80, 60, 0}}},
                                          /*end=*/false)}));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->music.end_tick, 96u);
}

}  // namespace
}  // namespace sbsim::test
