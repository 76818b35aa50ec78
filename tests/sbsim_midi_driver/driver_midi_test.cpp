// MIDI music through the whole road: the music player's commands to a private driver whose
// output is a WAV file, checked on what the driver really rendered.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/sbsim_audio/wav_driver.h"
#include "tests/sbsim_fm/audio_probe.h"
#include "tests/sbsim_fm/fixtures.h"
#include "tests/sbsim_midi/smf_builder.h"

namespace {

using zbtest::seconds;
using zbtest::WavDriver;
namespace t = sbsim::test;

// Ten seconds of one held note on a piano on `channel` (0-based).
std::vector<uint8_t> held_note(uint8_t channel, uint8_t key) {
    // There is no tempo event, so the default of half a second a quarter holds: 1920 ticks at 96 a
    // quarter are 20 quarters, or ten seconds. The channel is ORed into the status byte and must
    // stay within 0 to 15.
    return t::smf(0, 96,
                  {t::track_chunk({{0, {uint8_t(0xC0 | channel), 0}},
                                   {0, {uint8_t(0x90 | channel), key, 100}},
                                   {1920, {uint8_t(0x80 | channel), key, 0}}})});
}

// The limits lie a factor of 20 apart, so a level between them fails both kinds of check instead
// of passing as either.
constexpr double kSilent = 1e-4, kSounds = 2e-3;  // a decaying piano note stays far above
const std::vector<std::string> kWithMidi{};       // both kinds installed

// Key 69 is A4. The tolerance of 4.4 Hz is one percent, well under the six percent or so to the
// next semitone, so a neighbouring key would fail.
TEST(DriverMidi, HeldA4OnAPianoIs440Hz) {
    WavDriver d(kWithMidi);
    d.file("A4.MID", held_note(0, 69));
    auto play = d.music({"/PLAY:A4"});
    d.wait_until(play.second + 1.0);
    int rate = 0;
    auto s = d.finish(rate);
    ASSERT_GT(rate, 0);
    EXPECT_NEAR(
        probe::dominant_hz(seconds(s, rate, play.second + 0.2, play.second + 0.8), rate, 100, 2000),
        440, 4.4);
}

TEST(DriverMidi, FormatsChooseTheChannelsThatSound) {
    struct Case {
        const char* format;
        uint8_t channel;  // 0-based
        bool sounds;
    };
    const Case cases[] = {
        {"BASIC", 0, false},
        {"BASIC", 12, true},
        {"EXTENDED", 0, true},
        {"EXTENDED", 12, false},
    };
    // Each case gets its own driver, so a format set by one case cannot carry over to the next.
    // The format is given before the play command, so it is in force when the file starts.
    for (const Case& c : cases) {
        WavDriver d(kWithMidi);
        d.file("PART.MID", held_note(c.channel, 69));
        auto play = d.music({std::string("/MIDIFMT:") + c.format, "/PLAY:PART"});
        d.wait_until(play.second + 0.8);
        int rate = 0;
        auto s = d.finish(rate);
        double level = probe::rms(seconds(s, rate, play.second + 0.1, play.second + 0.7));
        if (c.sounds) {
            EXPECT_GT(level, kSounds) << c.format << " channel " << c.channel + 1;
        } else {
            EXPECT_LT(level, kSilent) << c.format << " channel " << c.channel + 1;
        }
    }
}

// With no format given, channel 0 sounds, as the A4 test shows. Choosing BASIC during the song
// must therefore silence ONE, and the choice must outlast the stop so that channel 12 of THIRTEEN
// is heard.
TEST(DriverMidi, FormatChosenWhilePlayingHoldsForWhatIsLoadedLater) {
    WavDriver d(kWithMidi);
    d.file("ONE.MID", held_note(0, 69));
    d.file("THIRTEEN.MID", held_note(12, 69));
    auto first = d.music({"/PLAY:ONE", "/MIDIFMT:BAS"});
    d.wait_until(first.second + 0.5);
    auto second = d.music({"/STOP", "/PLAY:THIRTEEN"});
    d.wait_until(second.second + 0.6);
    int rate = 0;
    auto s = d.finish(rate);
    // Sound made at a moment t lies in the file between t - start_took and t.
    EXPECT_LT(probe::rms(seconds(s, rate, first.second + 0.1, second.first - d.start_took)),
              kSilent);
    EXPECT_GT(probe::rms(seconds(s, rate, second.second + 0.1, second.second + 0.5)), kSounds);
}

TEST(DriverMidi, TheGameStartLinePlaysRefusesRepeatAndTempoAndStopEndsIt) {
    WavDriver d(kWithMidi);
    d.file("SONG.MID", held_note(0, 69));
    const std::string out =
        d.music_output({"/DEBUG", "/PLAY:SONG.MID", "/REPEAT:-1", "/TEMPO:110"});
    // One line answers /REPEAT and one /TEMPO. The exact comparison also shows that /PLAY itself
    // reports no error, and the song must go on sounding after the refusals.
    EXPECT_EQ(out,
              "Error M1006: Command not allowed for MIDI music.\n"
              "Error M1006: Command not allowed for MIDI music.\n");
    // An empty command list plays nothing new; it only yields a time from which to measure the
    // song already running.
    auto playing = d.music({});
    d.wait_until(playing.second + 0.5);
    auto stop = d.music({"/STOP"});
    d.wait_until(stop.second + 0.5);
    int rate = 0;
    auto s = d.finish(rate);
    EXPECT_GT(probe::rms(seconds(s, rate, playing.second, stop.first - d.start_took)), kSounds);
    EXPECT_LT(probe::rms(seconds(s, rate, stop.second + 0.05, stop.second + 0.5)), kSilent);
}

TEST(DriverMidi, CorruptFilesAreNotLoadedAndTheDriverGoesOn) {
    WavDriver d(kWithMidi);
    std::vector<uint8_t> cut = held_note(0, 69);
    // Five bytes take away the end-of-track event with its delta and the last byte of the
    // note-off, while the chunk length still counts them.
    cut.resize(cut.size() - 5);
    d.file("CUT.MID", cut);
    // The header claims a length of 0xFFFFFFFF in a file of eleven bytes, which tests a size that
    // could overflow when added to an offset.
    d.file("JUNK.MID", {'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
    d.file("GOOD.MID", held_note(0, 69));
    EXPECT_EQ(d.music_output({"/DEBUG", "/PLAY:CUT"}),
              "Error M1003: Music file couldn't be loaded.\n");
    EXPECT_EQ(d.music_output({"/DEBUG", "/PLAY:JUNK"}),
              "Error M1003: Music file couldn't be loaded.\n");
    // Playing a good file on the same driver shows that the two refusals left it able to load and
    // sound.
    auto play = d.music({"/PLAY:GOOD"});
    d.wait_until(play.second + 0.6);
    int rate = 0;
    auto s = d.finish(rate);
    EXPECT_GT(probe::rms(seconds(s, rate, play.second + 0.1, play.second + 0.5)), kSounds);
}

TEST(DriverMidi, FmAndMidiPlayTogetherIntoOneOutput) {
    WavDriver d(kWithMidi);
    d.file("FM.CMF", fixture::held_note(69, 960));  // A4 on the OPL, ten seconds
    d.file("MIDI.MID", held_note(0, 76));           // E5 on the synthesizer
    auto play = d.music({"/PLAY:FM", "/PLAY:MIDI"});
    d.wait_until(play.second + 1.0);
    int rate = 0;
    auto s = d.finish(rate);
    auto both = seconds(s, rate, play.second + 0.2, play.second + 0.9);
    const double a4 = probe::power_at(both, rate, 440), e5 = probe::power_at(both, rate, 659.26);
    // 550 Hz lies between the two notes and is a harmonic of neither. Asking for 100 times its
    // power at both pitches shows two distinct tones rather than broadband noise.
    const double between = probe::power_at(both, rate, 550);
    EXPECT_GT(a4, 100 * between);
    EXPECT_GT(e5, 100 * between);
}

TEST(DriverMidi, AtItsOwnEndASongRingsOutWhileTheStatusSaysItEnded) {
    WavDriver d(kWithMidi);
    // Strings holding A4 when the song ends after one second: a long release.
    d.file("END.MID",
           t::smf(0, 96,
                  {t::track_chunk(
                      {{0, {0xC0, 48}}, {0, {0x90, 69, 100}}, {192, {0xFF, 0x2F, 0x00}}}, false)}));
    auto play = d.music({"/PLAY:END"});
    d.wait_until(play.second + 1.3);
    // Asked about 0.3 s after the end, while the release may still sound: the status follows the
    // song, not the sound, and the file stays loaded.
    EXPECT_NE(d.status().find("MIDI: stopped, END.MID loaded"), std::string::npos);
    d.wait_until(play.second + 3.5);
    int rate = 0;
    auto s = d.finish(rate);
    ASSERT_GT(rate, 0);
    // The end lies in the file between play.second + 1 - start_took and play.second + 1.
    const double end = play.second + 1;
    // Starting 20 ms after the latest possible end, this window can only hold sound made after the
    // song was over.
    EXPECT_GT(probe::rms(seconds(s, rate, end + 0.02, end + 0.1)), kSounds);
    auto tail = seconds(s, rate, end, end + 2.4);
    const auto shape = probe::tail_shape(tail, rate);
    // The tail must fall by at least 20 dB without a single step above 12 dB, which would be a cut
    // rather than a release. It must also be silent within about two seconds; a negative
    // silent_from fails the lower bound.
    EXPECT_GE(shape.fall_db, 20);
    EXPECT_LE(shape.worst_step_db, 12);
    EXPECT_GE(shape.silent_from, 0);
    EXPECT_LE(shape.silent_from, 2.0 + 0.02);
}

TEST(DriverMidi, StopAndPauseFadeToSilenceWithoutAClick) {
    const struct {
        const char* file;
        const char* command;
    } cases[] = {{"NOTE.CMF", "/STOP"},
                 {"NOTE.CMF", "/PAUSE"},
                 {"NOTE.MID", "/STOP"},
                 {"NOTE.MID", "/PAUSE"}};
    for (const auto& c : cases) {
        WavDriver d(kWithMidi);
        d.file("NOTE.CMF", fixture::held_note(69, 960));
        d.file("NOTE.MID", held_note(0, 69));
        auto play = d.music({std::string("/PLAY:") + c.file});
        d.wait_until(play.second + 0.6);
        auto command = d.music({c.command});
        d.wait_until(command.second + 0.3);
        int rate = 0;
        auto s = d.finish(rate);
        ASSERT_GT(rate, 0);
        const double u = d.start_took;
        // The largest step within the steady note is the yardstick: a stop that cut the wave off
        // could jump further than the note itself ever does. It must be above zero, since
        // otherwise two silent windows would pass the comparison below.
        const double own =
            probe::largest_step(seconds(s, rate, play.second + 0.2, command.first - u));
        EXPECT_GT(own, 0) << c.file << " " << c.command;
        EXPECT_LE(probe::largest_step(seconds(s, rate, command.first - u, command.second + 0.3)),
                  own)
            << c.file << " " << c.command;
        // From 50 ms after the command every sample must be exactly zero, not merely quiet. The
        // window is checked for being empty first, because all_of holds for an empty range.
        const auto after = seconds(s, rate, command.second + 0.05, command.second + 0.3);
        EXPECT_FALSE(after.empty());
        EXPECT_TRUE(std::ranges::all_of(after, [](float x) { return x == 0; }))
            << c.file << " " << c.command;
    }
}

}  // namespace
