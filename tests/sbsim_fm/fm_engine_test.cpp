/*
 * Plays small generated songs through the FM engine and measures the sound that comes out, once
 * for each emulator. A test loads a song, sets transposition, clock or repeat, starts it, and
 * moves through it by rendering a number of seconds; no real time has to pass. The probes then
 * measure level, pitch, note onsets or the shape of the tail. The fixture songs run at 96 ticks
 * per second, which turns ticks into the times used below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "sbsim/fm/fm_engine.h"
#include "sbsim/protocol/functions.h"
#include "tests/sbsim_fm/audio_probe.h"
#include "tests/sbsim_fm/fixtures.h"

namespace {

constexpr int rate = 48000;
constexpr double quiet = 1e-4;  // -80 dB

// Cuts out the part from `from` to `to` seconds: 0.2 to 0.8 starts at frame 9600 and stops before
// 38400. Only `to` is limited to the length, so `from` must lie inside the sound. The result
// points into `s`, which has to outlive it.
std::span<const float> between(const std::vector<float>& s, double from, double to) {
    auto a = std::size_t(from * rate), b = std::min(s.size(), std::size_t(to * rate));
    return std::span<const float>(s).subspan(a, b - a);
}

// A new fixture is built for each test, so no song or setting carries over from one test to the
// next; inside a test the engine keeps its state between loops.
class Emulators : public testing::TestWithParam<sbsim::FmEmulator> {
  protected:
    std::unique_ptr<sbsim::MusicEngine> engine = sbsim::make_fm_engine(rate, GetParam());
};

}  // namespace

TEST_P(Emulators, HeldNotesSoundAtTheirPitchTransposed) {
    struct Case {
        int transpose;
        double hz;
    };
    // The note is held for 2 seconds and only 1 is rendered, so the measured part lies well inside
    // it. Seven semitones up is 440 * 2^(7/12) = 659.26 Hz; the 1% allowed is far less than a
    // semitone, about 6%.
    for (Case c : {Case{0, 440}, Case{12, 880}, Case{-12, 220}, Case{7, 659.26}}) {
        ASSERT_TRUE(engine->load(fixture::held_note(69, 192)));
        engine->set_transpose(c.transpose);
        engine->play();
        auto s = probe::render(*engine, rate, 1.0);
        auto steady = between(s, 0.2, 0.8);
        EXPECT_GT(probe::rms(steady), 0.01);
        EXPECT_NEAR(probe::dominant_hz(steady, rate, 100, 2000), c.hz, c.hz * 0.01)
            << "transpose " << c.transpose;
    }
}

TEST_P(Emulators, TransposingWhileANoteSoundsChangesTheNextNoteOnly) {
    ASSERT_TRUE(engine->load(fixture::note_train(2, 96)));
    engine->play();
    auto first = probe::render(*engine, rate, 0.3);
    engine->set_transpose(12);
    auto rest = probe::render(*engine, rate, 0.9);
    EXPECT_NEAR(probe::dominant_hz(between(first, 0.0, 0.2), rate, 100, 2000), 440, 4.4);
    // The second note starts at 1 s. `rest` begins at 0.3 s, so the note is at 0.7 s in it and the
    // window opens 50 ms later.
    EXPECT_NEAR(probe::dominant_hz(between(rest, 0.75, 0.85), rate, 100, 2000), 880, 8.8);
}

TEST_P(Emulators, DoublingTheClockHalvesTheTimeBetweenNotes) {
    // A divisor of 0 leaves the file's own clock alone. The divisor is set after loading, since
    // the file brings its own tempo.
    auto interval = [&](int divisor) {
        EXPECT_TRUE(engine->load(fixture::note_train(8, 24)));
        if (divisor) engine->set_clock_divisor(uint16_t(divisor));
        engine->play();
        auto s = probe::render(*engine, rate, 2.0);
        auto on = probe::onsets(s, rate, 0.01);
        EXPECT_GE(on.size(), 4u);
        // Onsets are found in steps of 5 ms; averaging three gaps brings that rounding below 2 ms,
        // inside the 6 ms allowed.
        return on.size() < 2 ? 0.0 : double(on[3] - on[0]) / 3 / rate;
    };
    double own = interval(0);  // the file's 96 ticks per second
    // The timer clock divided by 192 gives 192 ticks per second, twice the file's 96, so 24 ticks
    // take 0.125 s, not 0.25 s.
    double doubled = interval(sbsim::protocol::timer_clock_hz / 192);
    EXPECT_NEAR(own, 0.25, 0.006);
    EXPECT_NEAR(doubled, 0.125, 0.006);
}

TEST_P(Emulators, StopAndPauseAreSilentAtOnceAndContinueSoundsAgain) {
    ASSERT_TRUE(engine->load(fixture::held_note(69, 960)));
    engine->play();
    auto playing = probe::render(*engine, rate, 0.5);
    EXPECT_GT(probe::rms(between(playing, 0.4, 0.5)), 0.01);

    engine->pause();
    EXPECT_TRUE(engine->paused());
    auto paused = probe::render(*engine, rate, 0.5);
    // The first 50 ms are left out because the sound fades instead of being cut.
    EXPECT_LT(probe::rms(between(paused, 0.05, 0.5)), quiet);

    engine->resume();
    EXPECT_TRUE(engine->playing());
    auto again = probe::render(*engine, rate, 0.5);
    // The song's only note-on is at tick 0, so what sounds here is the held note brought back by
    // `resume`, not a new one.
    EXPECT_GT(probe::rms(between(again, 0.1, 0.5)), 0.01);
    EXPECT_NEAR(probe::dominant_hz(between(again, 0.1, 0.5), rate, 100, 2000), 440, 4.4);

    engine->stop();
    EXPECT_FALSE(engine->playing());
    EXPECT_EQ(engine->marker(), 0);
    auto stopped = probe::render(*engine, rate, 0.5);
    EXPECT_LT(probe::rms(between(stopped, 0.05, 0.5)), quiet);
}

TEST_P(Emulators, RepeatCountDecidesHowLongAShortSongPlays) {
    struct Case {
        uint16_t repeat;
        std::size_t notes;  // in 4 seconds of a song of two notes (0.5 s)
        bool still_playing;
    };
    // The count is of extra passes: 0 plays the song once for 2 notes, 2 plays it three times for
    // 6. With 65535 it is still going after 4 s, which hold 8 passes and so 16 notes.
    for (Case c : {Case{65535, 16, true}, Case{0, 2, false}, Case{2, 6, false}}) {
        ASSERT_TRUE(engine->load(fixture::note_train(2, 24)));
        engine->play();
        engine->set_repeat(c.repeat);  // as the game does: right after starting
        auto s = probe::render(*engine, rate, 4.0);
        EXPECT_EQ(probe::onsets(s, rate, 0.01).size(), c.notes) << c.repeat;
        EXPECT_EQ(engine->playing(), c.still_playing) << c.repeat;
        EXPECT_EQ(engine->marker() != 0, c.still_playing) << c.repeat;
    }
    engine->set_repeat(0);
}

TEST_P(Emulators, MarkersAreReportedAsTheyArePassed) {
    ASSERT_TRUE(engine->load(fixture::note_train(3, 48)));  // markers 1, 2, 3, each 0.5 s
    EXPECT_EQ(engine->marker(), 0);
    engine->play();
    EXPECT_NE(engine->marker(), 0);  // playing, before the first marker
    // The renders end at 0.25, 0.75, 1.25 and 1.75 s, each a quarter second from the nearest
    // marker or from the end at 1.5 s, so small timing differences cannot change the result.
    probe::render(*engine, rate, 0.25);
    EXPECT_EQ(engine->marker(), 1);
    probe::render(*engine, rate, 0.5);
    EXPECT_EQ(engine->marker(), 2);
    probe::render(*engine, rate, 0.5);
    EXPECT_EQ(engine->marker(), 3);
    probe::render(*engine, rate, 0.5);
    EXPECT_FALSE(engine->playing());
    EXPECT_EQ(engine->marker(), 0);
}

TEST_P(Emulators, RhythmModeStrikesDrumsThatTranspositionLeavesAlone) {
    auto drum_song = [] {
        zb::music::CmfSong song;
        song.instruments = {fixture::sine_tone, fixture::plucked};
        // Controller 0x67 with value 1 turns rhythm mode on before the strike on channel 11,
        // counted from 0. The note-off comes at 0.125 s, after the 0.1 s that are rendered.
        song.messages = {{0, {0xCB, 1}},
                         fixture::control(0, 0, 0x67, 1),
                         fixture::on(0, 11, 48),
                         fixture::off(12, 11, 48)};
        song.end_tick = 48;
        return zb::music::write_cmf(song);
    };
    ASSERT_TRUE(engine->load(drum_song()));
    engine->play();
    auto plain = probe::render(*engine, rate, 0.1);
    ASSERT_TRUE(engine->load(drum_song()));
    engine->set_transpose(12);
    engine->play();
    auto transposed = probe::render(*engine, rate, 0.1);
    engine->set_transpose(0);
    EXPECT_GT(probe::rms(plain), 0.005);
    double f1 = probe::dominant_hz(plain, rate, 50, 1000);
    double f2 = probe::dominant_hz(transposed, rate, 50, 1000);
    EXPECT_NEAR(f1, 130.8, 3);  // key 48
    // If the drum followed the transposition, it would be an octave up, near 261.6 Hz.
    EXPECT_NEAR(f2, f1, 1);
}

TEST_P(Emulators, ChordsOnOneChannelUseSeveralVoices) {
    zb::music::CmfSong song;
    song.instruments = {fixture::sine_tone};
    song.messages = {{0, {0xC0, 0}},         fixture::on(0, 0, 57),   fixture::on(0, 0, 64),
                     fixture::on(0, 0, 69),  fixture::off(96, 0, 57), fixture::off(96, 0, 64),
                     fixture::off(96, 0, 69)};
    song.end_tick = 96;
    ASSERT_TRUE(engine->load(zb::music::write_cmf(song)));
    engine->play();
    auto s = probe::render(*engine, rate, 0.6);
    auto steady = between(s, 0.2, 0.6);
    double total = probe::power_at(steady, rate, 220) + probe::power_at(steady, rate, 329.63) +
                   probe::power_at(steady, rate, 440);
    // Keys 57, 64 and 69. If a later note took the voice of an earlier one, the lost note's share
    // of the power would be close to nothing.
    for (double hz : {220.0, 329.63, 440.0}) {
        EXPECT_GT(probe::power_at(steady, rate, hz), total / 10) << hz;
    }
}

TEST_P(Emulators, AtTheEndOfTheLastPassTheReleaseRingsOutAndThenFallsSilent) {
    // Release rates from one that dies away within the bound to one that never ends by
    // itself; the same tone otherwise.
    for (const uint8_t release : {0x07, 0x05, 0x00}) {
        fixture::InstrumentRecord tone = fixture::sine_tone;
        // Bytes 6 and 7 hold sustain and release for the two operators. The high half stays 0, so
        // the held note keeps its level, and the low half is the release rate.
        tone[6] = tone[7] = release;
        ASSERT_TRUE(engine->load(fixture::held_note(69, 96, tone)));  // released at its end
        engine->play();
        // The song ends at 1 s; the extra 10 ms carry the engine past that point, so `tail` begins
        // just after the release.
        const auto music = probe::render(*engine, rate, 1.01);
        EXPECT_FALSE(engine->playing()) << int(release);
        EXPECT_EQ(engine->marker(), 0) << int(release);
        const auto tail = probe::render(*engine, rate, 3.0);
        const auto shape = probe::tail_shape(tail, rate);
        std::printf(
            "release %d: music %.1f dB, tail falls %.1f dB, worst step %.1f dB, "
            "silent after %.3f s\n",
            release, 20 * std::log10(probe::rms(between(music, 0.5, 1.0))), shape.fall_db,
            shape.worst_step_db, shape.silent_from);
        EXPECT_GT(probe::rms(between(tail, 0, 0.05)), 0.01) << int(release);
        EXPECT_GE(shape.fall_db, 20) << int(release);
        // A tail cut off at -40 dB (0.01) would drop 40 dB to the probe's floor at once, far over
        // this limit.
        EXPECT_LE(shape.worst_step_db, 12) << int(release);
        // The probe leaves -1 when the sound never reaches exact zero. With release 0 the note
        // does not die away by itself, so the engine has to end it.
        EXPECT_GE(shape.silent_from, 0) << int(release);
        EXPECT_LE(shape.silent_from, 2.0 + 0.011) << int(release);
    }
}

TEST_P(Emulators, StopAndPauseFadeWithoutAClick) {
    for (const bool pausing : {false, true}) {
        ASSERT_TRUE(engine->load(fixture::held_note(69, 960)));
        engine->play();
        const auto music = probe::render(*engine, rate, 0.5);
        pausing ? engine->pause() : engine->stop();
        const auto after = probe::render(*engine, rate, 0.5);
        // Joins the last 10 ms of music to the first 50 ms after it, so the step across the seam
        // is measured too. A click would be a larger jump than the steady note makes.
        std::vector<float> around(music.end() - rate / 100, music.end());
        around.insert(around.end(), after.begin(), after.begin() + rate / 20);
        EXPECT_LE(probe::largest_step(around), probe::largest_step(between(music, 0.25, 0.5)))
            << pausing;
        const auto shape = probe::tail_shape(after, rate);
        EXPECT_GE(shape.silent_from, 0) << pausing;
        EXPECT_LE(shape.silent_from, 0.05) << pausing;
    }
}

// Runs each test above once per emulator; the name function puts "nuked" or "fast" in the test's
// name in place of an index.
INSTANTIATE_TEST_SUITE_P(Fm, Emulators,
                         testing::Values(sbsim::FmEmulator::nuked, sbsim::FmEmulator::fast),
                         [](const auto& param_info) {
                             return param_info.param == sbsim::FmEmulator::nuked ? "nuked" : "fast";
                         });
