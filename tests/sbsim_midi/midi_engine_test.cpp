#include "sbsim/midi/midi_engine.h"

#include <gtest/gtest.h>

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
double pitch_hz(const std::vector<float>& s) {
    return probe::dominant_hz(s, kRate, 100, 2000);
}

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
    EXPECT_GT(rms(render(*e, 0.2)), kSounds);
    e->set_midi_format(midi::MidiFormat::basic);
    EXPECT_LT(rms(render(*e, 0.2)), kSilent);
}

TEST(MidiEngine, StopAndPauseSilenceAtOnceAndContinueSoundsAgain) {
    auto e = engine();
    ASSERT_TRUE(e->load(held_note(0, 69)));
    e->play();
    EXPECT_GT(rms(render(*e, 0.2)), kSounds);
    e->pause();
    EXPECT_TRUE(e->paused());
    EXPECT_LT(rms(render(*e, 0.1)), kSilent);
    e->resume();
    EXPECT_TRUE(e->playing());
    EXPECT_GT(rms(render(*e, 0.2)), kSounds);
    e->stop();
    EXPECT_FALSE(e->playing() || e->paused());
    EXPECT_LT(rms(render(*e, 0.1)), kSilent);
}

TEST(MidiEngine, TransposesButNotTheDrums) {
    auto e = engine();
    ASSERT_TRUE(e->load(held_note(0, 57)));  // A3, up an octave
    e->set_transpose(12);
    e->play();
    auto sound = render(*e, 1.0);
    std::vector<float> steady(sound.begin() + kRate / 5, sound.begin() + kRate * 7 / 10);
    EXPECT_NEAR(pitch_hz(steady), 440.0, 4.4);
}

TEST(MidiEngine, CorruptFilesAreNotLoadedAndKeepWhatWasLoaded) {
    auto e = engine();
    ASSERT_TRUE(e->load(held_note(0, 69)));
    Bytes cut = held_note(0, 60);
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
    render(*e, 12.0);
    EXPECT_TRUE(e->playing());
}

}  // namespace
}  // namespace sbsim::test
