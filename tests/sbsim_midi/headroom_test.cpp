// Whole songs through the engines at the driver's gains: nothing passes full scale by more
// than the limiter takes unheard, the sub-audio energy is gone, and the tune sounds as loud on
// FM as on MIDI (within half a decibel, the synthesizer's reverb and chorus on). The
// loudest songs and those with the most sub-bass of the openttd-openmsx set stand for all 31,
// which bench_sbsim_levels measures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "sbsim/fm/fm_engine.h"
#include "sbsim/midi/midi_engine.h"
#include "sbsim/protocol/functions.h"
#include "tests/sbsim_fm/audio_probe.h"

namespace sbsim::test {
namespace {

constexpr int kRate = 48000;

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

probe::SongLevels midi_levels(const std::string& path) {
    std::string error;
    auto e = make_midi_engine(kRate, default_soundfont, error);
    EXPECT_TRUE(e) << error;
    if (!e || !e->load(read_file(path))) {
        ADD_FAILURE() << "cannot play " << path;
        return {};
    }
    e->play();
    return probe::song_levels(*e, kRate);
}

// With the synthesizer's reverb and chorus the loudest song's peaks pass full scale by half a
// decibel, seldom: the limiter turns those moments down smoothly, by at most a decibel.
TEST(Headroom, LoudSongsStayWithinADecibelOfFullScaleAndCarryNoSubAudioEnergy) {
    const std::string folder = "/usr/share/games/openttd/baseset/openmsx/";
    for (const char* song :
         {"flying_scotsman.mid", "ttsong_iv_imuh3.mid", "no_work_song_redfarn.mid",
          "city_blues_redfarn.mid", "mighty_giant_run.mid", "train_filled_with_cash.mid"}) {
        const auto l = midi_levels(folder + song);
        std::printf("%s: peak %.2f dBFS, %zu samples at full scale\n", song,
                    20 * std::log10(l.peak), l.clipped);
        EXPECT_GT(l.seconds, 30) << song;
        EXPECT_LT(l.clipped, std::size_t(l.seconds * kRate * 2 / 100000)) << song;  // 0.001 %
        EXPECT_LT(20 * std::log10(l.peak), 1.0) << song;
        EXPECT_LE(l.below_10hz_db, -30) << song;
    }
}

TEST(Headroom, TheTuneOnFmAndOnMidiIsEquallyLoudWithNoSubAudioEnergy) {
    const auto midi = midi_levels(ZB_TUNE_MID);
    auto fm = make_fm_engine(kRate);
    ASSERT_TRUE(fm->load(read_file(ZB_TUNE_CMF)));
    fm->play();
    fm->set_clock_divisor(sbsim::protocol::timer_clock_hz /
                          105);  // the game's tempo of 110 per cent
    const auto chip = probe::song_levels(*fm, kRate);
    for (const auto& [l, name] : {std::pair{midi, "MIDI"}, std::pair{chip, "FM"}}) {
        EXPECT_EQ(l.clipped, 0u) << name;
        EXPECT_LE(l.below_10hz_db, -30) << name;
    }
    EXPECT_NEAR(20 * std::log10(chip.rms / midi.rms), 0, 0.5);
}

}  // namespace
}  // namespace sbsim::test
