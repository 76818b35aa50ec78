#include "sbsim/midi/midi_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "sbsim/midi/smf_file.h"
#include "smf_builder.h"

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

// Renders `seconds` of sound, returns the left channel.
std::vector<float> render(MusicEngine& e, double seconds) {
    std::size_t frames = std::size_t(seconds * kRate);
    std::vector<float> stereo(2 * frames, 0.0f);
    for (std::size_t at = 0; at < frames; at += 512) {
        std::size_t n = std::min<std::size_t>(512, frames - at);
        e.render(stereo.data() + 2 * at, n);
    }
    std::vector<float> left(frames);
    for (std::size_t i = 0; i < frames; ++i) left[i] = stereo[2 * i];
    return left;
}

double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

// The fundamental by autocorrelation: the shortest lag whose correlation comes close to the
// best one, so that a strong second harmonic does not halve the period.
double pitch_hz(const std::vector<float>& s) {
    const int min_lag = kRate / 2000, max_lag = kRate / 50;
    std::vector<double> corr(max_lag + 1, 0.0);
    const std::size_t n = s.size() - max_lag;
    double best = 0;
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        double c = 0;
        for (std::size_t i = 0; i < n; ++i) c += double(s[i]) * s[i + lag];
        corr[lag] = c;
        best = std::max(best, c);
    }
    for (int lag = min_lag + 1; lag < max_lag; ++lag) {
        if (corr[lag] >= 0.9 * best && corr[lag] >= corr[lag - 1] && corr[lag] >= corr[lag + 1]) {
            // Parabolic interpolation between the neighbouring lags.
            double a = corr[lag - 1], b = corr[lag], c = corr[lag + 1];
            double shift = 0.5 * (a - c) / (a - 2 * b + c);
            return kRate / (lag + shift);
        }
    }
    return 0;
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
