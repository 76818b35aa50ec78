/*
 * Checks the tune compiler from source text to notes, and then the files made from those notes.
 * Small sources are built by appending a body to a shared header, and are either refused with a
 * message that names the line or turned into notes with exact ticks. The game's own tune goes
 * further: it is converted to CMF, loaded into the FM engine and rendered past its end to watch
 * the markers and the level, and also converted to MIDI.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sbsim/fm/cmf_file.h"
#include "sbsim/fm/fm_engine.h"
#include "tests/sbsim_fm/audio_probe.h"
#include "tools/music/tune.h"

namespace {

zb::music::Tune game_tune() {
    std::ifstream in(ZB_TUNE_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    return zb::music::read_tune(text.str(), "zabrik.tune");
}

const char* header = R"(
tempo 120
clock 96
instrument i gm=1
  carrier level=0
end
part p channel=1 instrument=i
drum k kind=kick instrument=i
)";

}  // namespace

TEST(Tune, MistakesInASourceAreReportedWithTheirLine) {
    struct Case {
        const char* body;
        const char* message;
    };
    // The arithmetic follows from the header. Three quarters give 144 ticks where a bar needs 192,
    // a seventh of 192 is not whole, and tempo 7 gives 5760 / 7. Clock 60000 passes at tempo 120,
    // as 30000 ticks a quarter, and fails only on the next line, where tempo 60 makes it 60000.
    // Nested repeats of 8000 are each within range, so it is their product that must be refused.
    const Case cases[] = {
        {"pattern A bars=1\n p c4:4 d4 e4\nend\nsong A\n", "has 144 ticks"},
        {"pattern A bars=1\n p c4:2 | d4 |\nend\nsong A\n", ":10: bar line"},
        {"pattern A bars=1\n q c4:1\nend\nsong A\n", "no part named"},
        {"pattern A bars=1\n p h4:1\nend\nsong A\n", "bad note"},
        {"pattern A bars=1\n p c4:7 c4 c4 r:4\nend\nsong A\n", "whole number"},
        {"pattern A bars=1\n k x.x.o...x.......\nend\nsong A\n", "drum steps"},
        {"pattern A bars=1\n p (c4:4*4\nend\nsong A\n", "unmatched"},
        {"song B\n", "no pattern"},
        // Numbers: anything but a whole number in range names the line and the number.
        {"tempo abc\n", "t:9: tempo must be a number, not \"abc\""},
        {"clock 40000000\n", "t:9: clock must be 1 to 65535, not 40000000"},
        {"clock 7x\n", "t:9: clock must be a number"},
        {"tempo 7\n", "t:9: clock * 60 / tempo must be a whole number"},
        {"clock 60000\ntempo 60\n", "t:10: clock * 60 / tempo must be at most 32767"},
        {"part q channel=x instrument=i\n", "t:9: channel must be a number, not \"x\""},
        {"part q channel=99999999999999999999 instrument=i\n", "t:9: channel must be 1 to 11"},
        {"part q instrument=i gate=5x\n", "t:9: gate must be a number"},
        {"drum q kind=snare instrument=i key=\n", "t:9: key must be a number"},
        {"pattern A bars=1\n p c4x:1\nend\nsong A\n", "t:10: bad note \"c4x\""},
        {"pattern A bars=1\n p c99999999999:1\nend\nsong A\n", "t:10: note out of range"},
        {"pattern A bars=1\n p c4:4x\nend\nsong A\n", "t:10: bad duration"},
        {"pattern A bars=1\n p :4\nend\nsong A\n", "t:10: bad note"},
        {"pattern A bars=1\n p (c4:1)*99999999999\nend\nsong A\n",
         "t:10: a repeat count must be 0 to 8192"},
        {"pattern A bars=1\n k ((x)*8000)*8000\nend\nsong A\n", "t:10: the repeats make"},
        {"pattern A bars=1\n p c4:1\nend\nsong @x A\n", "t:12: a marker must be a number"},
        {"pattern A bars=1\n p c4:1\nend\nsong @200 A\n", "t:12: a marker must be 0 to 127"},
        {"pattern A bars=1\n p c4:1\n\n", "t:9: pattern A has no end"},
        {"instrument j\n carrier level=0\n", "t:9: instrument j has no end"},
    };
    for (const Case& c : cases) {
        try {
            zb::music::read_tune(std::string(header) + c.body, "t");
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const std::runtime_error& e) {
            // Only a part of the message is compared, so a case without a line number checks the
            // wording alone.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << " for " << c.body;
        }
    }
}

TEST(Tune, ASongLongerThanTheFilesCanHoldIsRefused) {
    std::string song = "song";
    // In total 5500 * 49152 = 270336000 ticks, a little above 0x0FFFFFFF (268435455), the largest
    // value four variable-length bytes can carry.
    for (int i = 0; i < 5500; ++i) song += " A";  // 49152 ticks each
    try {
        zb::music::read_tune(std::string(header) + "pattern A bars=256\nend\n" + song + "\n", "t");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("t:11: the song is longer"), std::string::npos)
            << e.what();
    }
}

TEST(Tune, ALongRepeatedLineIsReadWhole) {
    // 256 bars of eighth-note drum hits, the longest pattern there is, from one line.
    auto tune = zb::music::read_tune(
        std::string(header) + "pattern A bars=256\n k ((x.)*8)*256\nend\nsong A\n", "t");
    // The inner repeat makes 16 steps, one bar with 8 hits, and the outer one makes 256 such bars,
    // so 2048 notes over 49152 ticks.
    EXPECT_EQ(tune.notes.size(), 256u * 8);
    EXPECT_EQ(tune.length, 256u * 192);
}

TEST(Tune, TiesChordsAndRepeatsMakeTheRightNotes) {
    auto tune = zb::music::read_tune(std::string(header) +
                                         "pattern A bars=1\n p [c4 e4]:4 -:4 (g4:8)*2 r:4\n"
                                         " k x...X...........\nend\nsong @5 A A\n",
                                     "t");
    // Each pass of A has two chord notes, two eighths and two drum hits. The tie adds length to
    // the chord and no notes.
    ASSERT_EQ(tune.notes.size(), 2u * (2 + 2 + 2));
    EXPECT_EQ(tune.notes[0].length, 96u);  // a quarter tied to a quarter
    EXPECT_EQ(tune.notes[1].key, 64);
    // The eighths are 24 ticks each and follow the tied chord, so they start at 96 and 120. The
    // drum hits come after them in the list though they start earlier: notes keep the order of the
    // source lines within a pass.
    EXPECT_EQ(tune.notes[2].start, 96u);
    EXPECT_EQ(tune.notes[3].start, 120u);
    EXPECT_EQ(tune.notes[5].velocity, 127);  // the accented drum step
    EXPECT_EQ(tune.length, 2u * 192);
    // The marker stands before the first A only, so playing the pattern twice still gives one.
    ASSERT_EQ(tune.markers.size(), 1u);
}

// The game's own tune: long enough, loops, carries its markers, and really sounds.
TEST(Tune, TheGameTuneLoopsWithItsMarkers) {
    zb::music::Tune tune = game_tune();
    double seconds = double(tune.length) / tune.clock;
    EXPECT_GE(seconds * 100 / 110, 60.0);  // a minute even at the game's 110 per cent
    auto cmf_bytes = zb::music::tune_to_cmf(tune);
    auto cmf = sbsim::fm::read_cmf(cmf_bytes);
    ASSERT_TRUE(cmf);
    EXPECT_GE(cmf->instruments.size(), 4u);

    constexpr int rate = 8000;  // enough to see the markers and the level
    auto engine = sbsim::make_fm_engine(rate, sbsim::FmEmulator::fast);
    ASSERT_TRUE(engine->load(cmf_bytes));
    engine->play();
    engine->set_repeat(65535);
    std::vector<int> seen;
    double quietest = 1;
    // The five extra seconds carry the rendering over the loop point, so the first marker is seen
    // again.
    for (double t = 0; t < seconds + 5; t += 0.5) {
        auto s = probe::render(*engine, rate, 0.5);
        quietest = std::min(quietest, probe::rms(s));
        // A marker is noted only when it changes. The final 1 in the expected list can therefore
        // come only from the second pass.
        if (seen.empty() || seen.back() != engine->marker()) seen.push_back(engine->marker());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_GT(quietest, 0.01);  // no gap anywhere, across the loop included
    EXPECT_TRUE(engine->playing());

    auto midi = zb::music::tune_to_midi(tune);
    // 14 bytes is the size of a MIDI file's header chunk alone, so there must be something after
    // it. It also makes the four-byte read below valid.
    ASSERT_GT(midi.size(), 14u);
    EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd");
}
