/*
 * Plays each installed song through the engine without listening to it and checks that it ends
 * when its tempo map says it should. The song list is read from the folder when the parameterized
 * tests are set up, giving one test per file; a separate test reports a missing or empty folder,
 * since then no song test exists to fail.
 */
#include "sbsim/midi/midi_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "sbsim/midi/smf_file.h"

namespace sbsim::test {
namespace {

// Songs that others wrote, from a Debian package of General MIDI music.
const std::filesystem::path kSongFolder = "/usr/share/games/openttd/baseset/openmsx";

std::vector<std::filesystem::path> real_world_songs() {
    std::vector<std::filesystem::path> songs;
    std::error_code error;
    // With the error code a missing folder yields an empty range instead of an exception, which
    // would break off the setup of the tests.
    for (const auto& entry : std::filesystem::directory_iterator(kSongFolder, error)) {
        if (entry.path().extension() == ".mid") songs.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the order of the tests stable.
    std::sort(songs.begin(), songs.end());
    return songs;
}

TEST(MidiEngine, RealWorldSongsAreThere) {
    ASSERT_TRUE(std::filesystem::is_directory(kSongFolder)) << "package openttd-openmsx is missing";
    EXPECT_FALSE(real_world_songs().empty());
}

class RealWorldSong : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(RealWorldSong, PlaysToItsEndAtTheLengthOfItsTempoMap) {
    const std::filesystem::path& song = GetParam();
    constexpr int rate = 22050;
    std::vector<uint8_t> bytes(std::filesystem::file_size(song));
    FILE* f = std::fopen(song.c_str(), "rb");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    auto smf = midi::read_smf(bytes);
    ASSERT_TRUE(smf);
    const double expected = midi::duration_seconds(*smf);

    std::string error;
    auto e = make_midi_engine(rate, default_soundfont, error);
    ASSERT_TRUE(e) << error;
    ASSERT_TRUE(e->load(bytes));
    e->play();
    std::vector<float> block(2 * 4096);
    std::size_t frames = 0;
    // The cap of 900 s of sound keeps a song that never ends from hanging the test; the check on
    // playing below then fails.
    while (e->playing() && frames < std::size_t(rate) * 900) {
        e->render(block.data(), 4096);
        frames += 4096;
    }
    const double played_seconds = double(frames) / rate;
    EXPECT_FALSE(e->playing());
    // Time is counted in whole blocks, so it can overshoot by up to 4096 frames, 0.186 s at this
    // rate; 0.01 s more allows for rounding.
    EXPECT_NEAR(played_seconds, expected, 4096.0 / rate + 0.01);
}

// Where the package is missing, RealWorldSongsAreThere says so.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RealWorldSong);
INSTANTIATE_TEST_SUITE_P(OpenMsx, RealWorldSong, testing::ValuesIn(real_world_songs()),
                         [](const testing::TestParamInfo<std::filesystem::path>& song) {
                             std::string name = song.param.stem().string();
                             for (char& c : name) {
                                 // GoogleTest accepts only letters, digits and underscores in
                                 // these names and wants them unique; the cast is needed because
                                 // isalnum is undefined for negative values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace sbsim::test
