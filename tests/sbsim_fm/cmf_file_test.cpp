/*
 * Checks that the CMF reader returns what the writer put in, and that it refuses damaged files
 * without disturbing an engine that already holds music. Files are built in memory by the
 * fixtures, then broken in one chosen place, cut short or changed at random. The later tests hand
 * the same bytes to an engine, because a refused load must leave the previous song loaded and
 * playable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "sbsim/fm/cmf_file.h"
#include "sbsim/fm/fm_engine.h"
#include "tests/sbsim_fm/fixtures.h"

using sbsim::fm::read_cmf;

namespace {

// Works on its own copy, so one good file can serve many cases. The word is stored low byte first:
// 5000 (0x1388) becomes 0x88, 0x13.
std::vector<uint8_t> with_word(std::vector<uint8_t> bytes, std::size_t at, uint16_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
    return bytes;
}

}  // namespace

TEST(CmfFile, ReadsHeaderInstrumentsAndMusic) {
    zb::music::CmfSong song;
    song.ticks_per_quarter = 40;
    song.ticks_per_second = 96;
    song.title = "a title, ignored";
    song.instruments = {fixture::sine_tone, fixture::plucked};
    // Four messages go in and five events come out. Index 2 is the second note-on, key 72. The
    // last message is at tick 48, so the end tick of 96 can only come from the end of the track.
    song.messages = {
        {0, {0xC0, 1}}, fixture::on(0, 0, 69), fixture::on(0, 0, 72), fixture::off(48, 0, 69)};
    song.end_tick = 96;
    auto cmf = read_cmf(zb::music::write_cmf(song));
    ASSERT_TRUE(cmf);
    EXPECT_EQ(cmf->ticks_per_quarter, 40);
    EXPECT_EQ(cmf->ticks_per_second, 96);
    ASSERT_EQ(cmf->instruments.size(), 2u);
    // Byte 7 is 0xFF in `plucked` and 0x0F in `sine_tone`, so this also shows that the second
    // record was read and not the first again.
    EXPECT_EQ(cmf->instruments[1].car_sustain, fixture::plucked[7]);
    EXPECT_EQ(cmf->instruments[1].feedback, fixture::plucked[10]);
    ASSERT_EQ(cmf->music.events.size(), 5u);  // with the end-of-track event
    EXPECT_EQ(cmf->music.events[2].data1, 72);
    EXPECT_EQ(cmf->music.end_tick, 96u);
}

TEST(CmfFile, MalformedFilesAreRefused) {
    const std::vector<uint8_t> good = fixture::held_note(69, 96);
    // The undamaged file has to load first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(read_cmf(good));
    std::vector<uint8_t> bad_magic = good;
    bad_magic[0] = 'X';
    std::vector<uint8_t> oversized = good;
    oversized.resize(sbsim::fm::max_cmf_bytes + 1);
    std::vector<uint8_t> garbage_music = good;
    garbage_music.back() = 0x05;  // the end-of-track event claims bytes that are not there
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case changes one thing in the good file. The instrument offset of size - 8 starts
    // inside the file, but a 16-byte record from there runs 8 bytes past the end; 5000 records
    // would need 80000 bytes.
    const Case cases[] = {
        {"not CTMF", bad_magic},
        {"unknown version", with_word(good, 4, 0x0200)},
        {"instruments past the end", with_word(good, 6, uint16_t(good.size() - 8))},
        {"more instruments than bytes", with_word(good, 36, 5000)},
        {"music past the end", with_word(good, 8, uint16_t(good.size()))},
        {"music inside the header", with_word(good, 8, 10)},
        {"a clock of 0 ticks per second", with_word(good, 12, 0)},
        {"over the size limit", oversized},
        {"music that ends inside an event", garbage_music},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
    };
    for (const Case& c : cases) EXPECT_FALSE(read_cmf(c.bytes)) << c.what;
}

TEST(CmfFile, EveryTruncationIsRefusedAndTheOldMusicStays) {
    const std::vector<uint8_t> good = fixture::note_train(4, 24);
    auto engine = sbsim::make_fm_engine(48000);
    ASSERT_TRUE(engine->load(good));
    // Runs from an empty file to one that lacks just its last byte.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_FALSE(engine->load(cut)) << n << " bytes";
    }
    EXPECT_TRUE(engine->loaded());
    // The song lasts 96 ticks, one second, so after 4800 frames (0.1 s) the old music must still
    // be playing.
    engine->play();
    std::vector<float> out(2 * 4800);
    engine->render(out.data(), 4800);
    EXPECT_TRUE(engine->playing());
}

// Random damage: the engine takes exactly the files the reader takes, what they hold stays
// inside their bytes, a refused file leaves the music before it, and the sound stays finite.
TEST(CmfFile, DamagedFilesLoadOnlyWhenWellFormed) {
    const std::vector<uint8_t> good = fixture::note_train(8, 12);
    // The fixed seed gives the same damage on every run, so a reported round can be repeated.
    std::mt19937 random(1234);
    auto engine = sbsim::make_fm_engine(48000);
    ASSERT_TRUE(engine->load(good));
    std::vector<float> out(2 * 2400);
    int taken = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = good;
        int changes = 1 + int(random() % 4);
        // One to four writes; two may hit the same byte, or write the value already there, so a
        // round can leave the file intact.
        for (int i = 0; i < changes; ++i) bytes[random() % bytes.size()] = uint8_t(random());
        const auto cmf = read_cmf(bytes);
        ASSERT_EQ(engine->load(bytes), cmf.has_value()) << "round " << round;
        if (!cmf) {
            ++refused;
            EXPECT_TRUE(engine->loaded()) << "round " << round;
            continue;
        }
        ++taken;
        EXPECT_TRUE(cmf->version == sbsim::fm::cmf_version_1_0 ||
                    cmf->version == sbsim::fm::cmf_version_1_1)
            << "round " << round;
        EXPECT_NE(cmf->ticks_per_second, 0) << "round " << round;
        // Taken from the damaged bytes themselves, so the check follows an offset that the damage
        // has moved.
        const std::size_t instruments_at = bytes[6] | bytes[7] << 8;
        EXPECT_LE(instruments_at + cmf->instruments.size() * sbsim::fm::instrument_record_size,
                  bytes.size())
            << "round " << round;
        const auto& events = cmf->music.events;
        EXPECT_LE(events.size(), bytes.size()) << "round " << round;
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_GE(events[i].status, 0x80) << "round " << round << " event " << i;
            if (i > 0) {
                EXPECT_LE(events[i - 1].tick, events[i].tick) << "round " << round;
            }
        }
        if (!events.empty()) {
            EXPECT_GE(cmf->music.end_tick, events.back().tick) << "round " << round;
        }

        // Repeating keeps the engine busy for the whole render, however short the damage has left
        // the song. The transposition runs from -12 to 12.
        engine->set_repeat(65535);
        engine->set_transpose(int(random() % 25) - 12);
        engine->play();
        // Cleared so that only this round's sound is checked, whether `render` adds to the buffer
        // or overwrites it.
        std::fill(out.begin(), out.end(), 0.0f);
        engine->render(out.data(), 2400);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); }))
            << "round " << round;
    }
    // Both sides of the property were tried.
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}
