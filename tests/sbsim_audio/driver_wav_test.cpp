// The whole road: the music player's commands to a private driver whose output is a WAV
// file, checked on what the driver really rendered. Commands are sent at wall-clock moments;
// the paced output puts each one at about the same place in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/sbsim_fm/audio_probe.h"
#include "tests/sbsim_fm/fixtures.h"
#include "wav_driver.h"

namespace {

using zbtest::seconds;
using zbtest::WavDriver;

double mean_interval(std::span<const float> s, int rate) {
    auto on = probe::onsets(s, rate, 0.01);
    if (!on.empty() && on.front() == 0) on.erase(on.begin());  // a note already sounding
    if (on.size() < 3) return 0;
    return double(on.back() - on.front()) / double(on.size() - 1) / rate;
}

}  // namespace

TEST(DriverWav, PitchTranspositionTempoAndStop) {
    WavDriver d;
    d.file("TRAIN.CMF", fixture::note_train(60, 24));  // A4 every quarter second
    auto play = d.music({"/PLAY:TRAIN"});
    d.wait_until(play.second + 1.5);
    auto up = d.music({"/TRANSPOSE:12"});
    d.wait_until(up.second + 1.5);
    auto fast = d.music({"/TRANSPOSE:0", "/TEMPO:200"});
    d.wait_until(fast.second + 1.5);
    auto stop = d.music({"/STOP"});
    d.wait_until(stop.second + 0.5);
    int rate = 0;
    auto s = d.finish(rate);
    ASSERT_GT(rate, 0);
    const double u = d.start_took;  // how far a moment may lie before its file position

    auto plain = seconds(s, rate, play.second + 0.3, up.first - u);
    EXPECT_NEAR(probe::dominant_hz(plain, rate, 100, 2000), 440, 4.4);
    auto octave = seconds(s, rate, up.second + 0.3, fast.first - u);
    EXPECT_NEAR(probe::dominant_hz(octave, rate, 100, 2000), 880, 8.8);
    double normal = mean_interval(plain, rate);
    double doubled = mean_interval(seconds(s, rate, fast.second + 0.3, stop.first - u), rate);
    EXPECT_NEAR(normal, 0.25, 0.01);
    EXPECT_NEAR(doubled, normal / 2, 0.01);
    EXPECT_LT(probe::rms(seconds(s, rate, stop.second + 0.05, stop.second + 0.5)), 1e-4);
}

TEST(DriverWav, PauseContinueAndRepeatUntilStopped) {
    WavDriver d;
    d.file("SHORT.CMF", fixture::note_train(2, 24));  // half a second of music
    auto play = d.music({"/PLAY:SHORT", "/REPEAT:-1"});
    d.wait_until(play.second + 2.0);
    auto pause = d.music({"/PAUSE"});
    d.wait_until(pause.second + 0.6);
    auto go_on = d.music({"/CONTINUE"});
    d.wait_until(go_on.second + 1.0);
    int rate = 0;
    auto s = d.finish(rate);
    ASSERT_GT(rate, 0);
    const double u = d.start_took;

    auto before_pause = seconds(s, rate, play.second + 0.2, pause.first - u);
    EXPECT_GE(probe::onsets(before_pause, rate, 0.01).size(), 5u);  // beyond its two notes
    EXPECT_LT(probe::rms(seconds(s, rate, pause.second + 0.05, go_on.first - u)), 1e-4);
    auto after = seconds(s, rate, go_on.second + 0.1, go_on.second + 1.0);
    EXPECT_GE(probe::onsets(after, rate, 0.01).size(), 2u);
}

TEST(DriverWav, TheGameStartLinePlaysItsTune) {
    WavDriver d;
    std::ifstream in(ZB_TUNE_CMF, std::ios::binary);
    d.file("ZABRIK.CMF", std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}));
    auto play = d.music({"/PLAY:ZABRIK.CMF", "/REPEAT:-1", "/TEMPO:110"});
    d.wait_until(play.second + 1.5);
    int rate = 0;
    auto s = d.finish(rate);
    EXPECT_GT(probe::rms(seconds(s, rate, play.second + 0.2, play.second + 1.4)), 0.02);
}

// `sbsim volume` changes the level at once while music plays: half the volume is half the
// amplitude; status shows it, and the next start keeps it unless --volume says otherwise for
// that run.
TEST(DriverWav, VolumeChangesTheLevelAtOnceAndIsKept) {
    WavDriver d({"--without", "midi", "--volume", "100"});
    d.file("HELD.CMF", fixture::held_note(69, 9600));
    auto play = d.music({"/PLAY:HELD"});
    d.wait_until(play.second + 1.0);
    const double before = d.since();
    const zbtest::RunResult set = d.sbsim({"volume", "50"});
    const double after = d.since();
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(set.out, "sbsim: volume 50 %\n");
    EXPECT_NE(d.status().find("volume: 50 %\n"), std::string::npos) << d.status();
    d.wait_until(after + 1.0);
    int rate = 0;
    auto s = d.finish(rate);
    ASSERT_GT(rate, 0);
    const double u = d.start_took;
    const double full = probe::rms(seconds(s, rate, play.second + 0.3, before - u));
    const double half = probe::rms(seconds(s, rate, after + 0.1, after + 0.9 - u));
    std::cout << "volume 100: rms " << full << ", volume 50: rms " << half << "\n";
    ASSERT_GT(full, 0.01);
    EXPECT_NEAR(half / full, 0.5, 0.005);

    auto read = [&] {
        std::ifstream in(d.settings());
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string kept = read();
    EXPECT_NE(kept.find("\nvolume = 50\n"), std::string::npos) << kept;
    ASSERT_EQ(d.start_silent({"--without", "midi"}).status, 0);
    EXPECT_NE(d.status().find("volume: 50 %\n"), std::string::npos) << d.status();
    d.sbsim({"stop"});
    ASSERT_EQ(d.start_silent({"--without", "midi", "--volume", "80"}).status, 0);
    EXPECT_NE(d.status().find("volume: 80 %\n"), std::string::npos) << d.status();
    d.sbsim({"stop"});
    EXPECT_EQ(read(), kept) << "--volume is for its run only";
    for (const char* wrong : {"101", "-1", "half"}) {
        const zbtest::RunResult r = d.sbsim({"volume", wrong});
        EXPECT_EQ(r.status, 2) << wrong;
    }
    EXPECT_EQ(read(), kept);
}

// A command line that stops and starts again, a nameless play over sound and a pause with its
// continue at once reach the WAV file without a click: within 100 ms of the command no sample
// steps further than 1.5 times the tone's own largest step.
TEST(DriverWav, CommandsOverSoundDoNotClick) {
    const std::vector<std::string> lines[] = {
        {"/STOP", "/PLAY:NOTE"}, {"/PLAY"}, {"/PAUSE", "/CONTINUE"}};
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line));
        WavDriver d;
        d.file("NOTE.CMF", fixture::held_note(69, 960, fixture::organ_tone));
        const auto play = d.music({"/PLAY:NOTE"});
        d.wait_until(play.second + 0.6);
        const auto command = d.music(line);
        d.wait_until(command.second + 0.5);
        int rate = 0;
        const auto s = d.finish(rate);
        ASSERT_GT(rate, 0);
        const double u = d.start_took;
        const double own =
            probe::largest_step(seconds(s, rate, play.second + 0.2, command.first - u));
        ASSERT_GT(own, 0);
        const double worst =
            probe::largest_step(seconds(s, rate, command.first - u, command.second + 0.1));
        std::cout << testing::PrintToString(line) << ": " << worst / own << " x\n";
        EXPECT_LE(worst, 1.5 * own);
        EXPECT_GT(probe::rms(seconds(s, rate, command.second + 0.2, command.second + 0.5)), 0.01);
    }
}
