/*
 * Plays every .mid file of an installed music package through the engine and compares the rendered
 * length with the one computed from the file's tempo map. The same bytes go to read_smf, which
 * yields the expected seconds, and to a fresh engine, which is rendered block by block until it
 * stops.
 */
#include "sbsim/midi/midi_engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "sbsim/midi/smf_file.h"

namespace sbsim::test {
namespace {

// Songs that others wrote, from a Debian package of General MIDI music.
TEST(MidiEngine, RealWorldFilesPlayToTheirEndAtTheLengthOfTheirTempoMap) {
    const std::filesystem::path folder = "/usr/share/games/openttd/baseset/openmsx";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "package openttd-openmsx is missing";
    constexpr int rate = 22050;
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".mid") continue;
        std::vector<uint8_t> bytes(entry.file_size());
        FILE* f = std::fopen(entry.path().c_str(), "rb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        auto smf = midi::read_smf(bytes);
        ASSERT_TRUE(smf) << entry.path();
        const double expected = midi::duration_seconds(*smf);

        std::string error;
        auto e = make_midi_engine(rate, default_soundfont, error);
        ASSERT_TRUE(e) << error;
        ASSERT_TRUE(e->load(bytes)) << entry.path();
        e->play();
        std::vector<float> block(2 * 4096);
        std::size_t frames = 0;
        // The cap of 900 seconds of sound ends the loop for a song that never stops, so the check
        // on playing() fails instead of the test hanging.
        while (e->playing() && frames < std::size_t(rate) * 900) {
            e->render(block.data(), 4096);
            frames += 4096;
        }
        const double played_seconds = double(frames) / rate;
        EXPECT_FALSE(e->playing()) << entry.path();
        // Frames are counted in whole blocks, so the count may pass the true end by up to 4096
        // frames, about 0.186 s at this rate.
        EXPECT_NEAR(played_seconds, expected, 4096.0 / rate + 0.01) << entry.path();
        ++played;
    }
    // A folder without .mid files would otherwise pass with nothing checked.
    EXPECT_GT(played, 0);
}

}  // namespace
}  // namespace sbsim::test
