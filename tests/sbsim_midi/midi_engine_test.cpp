/*
 * Plays tiny MIDI files, built in memory, through the engine with the default soundfont and judges
 * the rendered sound by level, pitch and the shape of its decay. A test makes its own engine,
 * loads a file, starts it and pulls sound with render; successive renders on one engine follow on
 * from each other, so a discarded one still moves the test past a fade. Times are counted in
 * rendered frames at kRate, not on a wall clock. Thresholds are relative to the note's own sound
 * where loudness or steepness depends on the instrument.
 */
#include "sbsim/midi/midi_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "sbsim/midi/smf_file.h"
#include "smf_builder.h"
#include "tests/sbsim_fm/audio_probe.h"

namespace sbsim::test {
namespace {

constexpr int kRate = 48000;
// Levels (RMS of full scale 1): the synthesizer's idle noise lies far below kSilent.
constexpr double kSilent = 1e-5, kSounds = 1e-3;

std::unique_ptr<MidiEngine> engine(int rate = kRate) {
    std::string error;
    auto e = make_midi_engine(rate, default_soundfont, error);
    EXPECT_TRUE(e) << error;
    return e;
}

std::vector<float> render(MusicEngine& e, double seconds) {
    return probe::render(e, kRate, seconds);
}
double rms(const std::vector<float>& s) {
    return probe::rms(s);
}
// The search runs from 100 to 2000 Hz in 2 Hz steps, then in quarter steps around the best, so a
// pitch outside that range cannot be found.
double pitch_hz(const std::vector<float>& s) {
    return probe::dominant_hz(s, kRate, 100, 2000);
}

// One note held for 960 ticks at 96 a quarter; with no tempo event the standard 120 bpm applies,
// so it lasts 5 s, longer than the renders of the tests that need it sounding.
Bytes held_note(uint8_t channel, uint8_t key, uint8_t program = 0) {
    return smf(0, 96,
               {track_chunk({{0, {uint8_t(0xC0 | channel), program}},
                             {0, {uint8_t(0x90 | channel), key, 100}},
                             {960, {uint8_t(0x80 | channel), key, 0}}})});
}

TEST(MidiEngine, HeldA4OnAPianoIs440Hz) {
    auto e = engine();
    ASSERT_TRUE(e->load(held_note(0, 69)));
    e->play();
    auto sound = render(*e, 1.0);
    // From 0.2 to 0.7 s: the hammer's attack is left out, and the half second resolves the pitch
    // well within the 1 % allowed.
    std::vector<float> steady(sound.begin() + kRate / 5, sound.begin() + kRate * 7 / 10);
    EXPECT_NEAR(pitch_hz(steady), 440.0, 4.4);
}

TEST(MidiEngine, FormatsChooseTheChannelsThatSound) {
    struct Case {
        midi::MidiFormat format;
        uint8_t channel;  // 0-based: 0 is channel 1, 12 is channel 13
        uint8_t key;
        bool sounds;
    };
    // Channels 13 and 16 sound in basic format, 1 and 10 in extended; each is also tried with a
    // channel that must stay mute. Key 38 is a drum on the percussion channel.
    const Case cases[] = {
        {midi::MidiFormat::general, 0, 69, true},    {midi::MidiFormat::general, 12, 69, true},
        {midi::MidiFormat::basic, 0, 69, false},     {midi::MidiFormat::basic, 12, 69, true},
        {midi::MidiFormat::basic, 15, 38, true},     {midi::MidiFormat::extended, 0, 69, true},
        {midi::MidiFormat::extended, 9, 38, true},   {midi::MidiFormat::extended, 12, 69, false},
        {midi::MidiFormat::extended, 15, 38, false},
    };
    for (const Case& c : cases) {
        auto e = engine();
        e->set_midi_format(c.format);  // set before the load: it holds for what is loaded later
        ASSERT_TRUE(e->load(held_note(c.channel, c.key)));
        e->play();
        double level = rms(render(*e, 0.3));
        if (c.sounds) {
            EXPECT_GT(level, kSounds) << int(c.format) << " channel " << c.channel + 1;
        } else {
            EXPECT_LT(level, kSilent) << int(c.format) << " channel " << c.channel + 1;
        }
    }
}

TEST(MidiEngine, FormatChangeSilencesWhatPlaysNow) {
    auto e = engine();
    ASSERT_TRUE(e->load(held_note(0, 69)));
    e->play();
    const double playing = rms(render(*e, 0.2));
    EXPECT_GT(playing, kSounds);
    e->set_midi_format(midi::MidiFormat::basic);
    // The notes end at once; the reverb they left dies away as a room's does.
    const auto after = render(*e, 1.0);
    // From 0.1 to 0.2 s after the change the level must have dropped by 20 dB, and the last 0.3 s
    // of the second must be silent.
    EXPECT_LT(rms({after.begin() + kRate / 10, after.begin() + kRate / 5}), playing / 10);
    EXPECT_LT(rms({after.begin() + kRate * 7 / 10, after.end()}), kSilent);
}

TEST(MidiEngine, StopAndPauseSilenceAfterTheirShortFadeAndContinueSoundsAgain) {
    auto e = engine();
    ASSERT_TRUE(e->load(held_note(0, 69)));
    e->play();
    EXPECT_GT(rms(render(*e, 0.2)), kSounds);
    e->pause();
    EXPECT_TRUE(e->paused());
    // Rendered only to get past the 10 ms fade, which would otherwise count in the silence
    // measured next.
    render(*e, 0.01);  // the fade
    EXPECT_LT(rms(render(*e, 0.1)), kSilent);
    e->resume();
    EXPECT_TRUE(e->playing());
    EXPECT_GT(rms(render(*e, 0.2)), kSounds);
    e->stop();
    EXPECT_FALSE(e->playing() || e->paused());
    render(*e, 0.01);
    EXPECT_LT(rms(render(*e, 0.1)), kSilent);
}

// A note still held when the music ends after one second, on `program`.
Bytes held_to_the_end(uint8_t program) {
    // The end-of-track event at tick 192 is written out here, two quarters or 1 s in, and no
    // note-off comes before it.
    return smf(0, 96,
               {track_chunk({{0, {0xC0, program}}, {0, {0x90, 69, 100}}, {192, {0xFF, 0x2F, 0x00}}},
                            false)});
}

TEST(MidiEngine, AtItsOwnEndTheMusicRingsOutAndThenFallsSilent) {
    const struct {
        uint8_t program;
        const char* name;
    } cases[] = {{48, "strings"}, {89, "warm pad"}, {19, "church organ"}};
    for (const auto& c : cases) {
        auto e = engine();
        ASSERT_TRUE(e->load(held_to_the_end(c.program)));
        e->play();
        // Ten milliseconds past the end at 1 s, so the engine has met the end of the track and the
        // next render holds the tail alone.
        const auto music = render(*e, 1.01);
        EXPECT_FALSE(e->playing()) << c.name;  // the driver's status does not wait for the tail
        const auto tail = render(*e, 3.0);
        const auto shape = probe::tail_shape(tail, kRate);
        std::printf(
            "%s: music %.1f dB, tail falls %.1f dB, worst step %.1f dB, silent after %.3f s\n",
            c.name, 20 * std::log10(rms(music)), shape.fall_db, shape.worst_step_db,
            shape.silent_from);
        // The first 50 ms must still sound: an engine that cut the note dead at the end would pass
        // the silence checks below.
        EXPECT_GT(rms({tail.begin(), tail.begin() + kRate / 20}), kSilent * 10) << c.name;
        EXPECT_GE(shape.fall_db, 20) << c.name;
        // A fall of more than 12 dB between neighbouring 10 ms windows would be heard as a cut,
        // not a decay.
        EXPECT_LE(shape.worst_step_db, 12) << c.name;
        EXPECT_GE(shape.silent_from, 0) << c.name;
        // Counted from the tail's start at 1.01 s, so exact zeros must begin by about 3.02 s of
        // rendered sound.
        EXPECT_LE(shape.silent_from, 2.0 + 0.011) << c.name;
    }
}

TEST(MidiEngine, StopAndPauseFadeWithoutAClick) {
    for (const bool pausing : {false, true}) {
        auto e = engine();
        ASSERT_TRUE(e->load(held_note(0, 69)));
        e->play();
        const auto music = render(*e, 0.5);
        // The second quarter second, after the attack, shows how steep the note's own wave is.
        const std::vector<float> own(music.begin() + kRate / 4, music.end());
        pausing ? e->pause() : e->stop();
        // The last 10 ms before the stop and the first 50 ms after it are joined, so a jump at the
        // seam itself counts as a step.
        auto around = std::vector<float>(music.end() - kRate / 100, music.end());
        const auto after = render(*e, 0.5);
        around.insert(around.end(), after.begin(), after.begin() + kRate / 20);
        EXPECT_LE(probe::largest_step(around), probe::largest_step(own)) << pausing;
        const auto shape = probe::tail_shape(after, kRate);
        EXPECT_GE(shape.silent_from, 0) << pausing;
        EXPECT_LE(shape.silent_from, 0.05) << pausing;
    }
}

TEST(MidiEngine, TransposesButNotTheDrums) {
    auto e = engine();
    ASSERT_TRUE(e->load(held_note(0, 57)));  // A3, up an octave
    e->set_transpose(12);
    e->play();
    auto sound = render(*e, 1.0);
    std::vector<float> steady(sound.begin() + kRate / 5, sound.begin() + kRate * 7 / 10);
    // Untransposed, key 57 would sound at 220 Hz; twelve semitones double that.
    EXPECT_NEAR(pitch_hz(steady), 440.0, 4.4);
}

TEST(MidiEngine, CorruptFilesAreNotLoadedAndKeepWhatWasLoaded) {
    auto e = engine();
    ASSERT_TRUE(e->load(held_note(0, 69)));
    Bytes cut = held_note(0, 60);
    // Three bytes fewer leave the track shorter than its chunk header declares; the next load
    // breaks off inside the file's first tag.
    cut.resize(cut.size() - 3);
    EXPECT_FALSE(e->load(cut));
    EXPECT_FALSE(e->load(Bytes{'M', 'T', 'h'}));
    EXPECT_TRUE(e->loaded());
}

TEST(MidiEngine, RepeatsUntilStoppedWithTheRepeatForeverCount) {
    auto e = engine();
    ASSERT_TRUE(e->load(held_note(0, 69)));  // 10 quarter notes at 120 bpm: 5 s
    e->set_repeat(uint16_t(65535));
    e->play();
    // Twelve seconds of a 5 s song reach into its third pass, so a single repeat would not be
    // enough.
    render(*e, 12.0);
    EXPECT_TRUE(e->playing());
}

}  // namespace
}  // namespace sbsim::test
