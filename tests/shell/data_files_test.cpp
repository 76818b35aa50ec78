// The palette file and the setup file, read by the game's own routines on a headless screen.
#include <gtest/gtest.h>

#include <optional>

#include "game/assets/palette_file.h"
#include "game/platform/failure.h"
#include "game/shell/setup_file.h"
#include "game_run.h"
#include "headless_game.h"

namespace zbtest {
namespace {

constexpr uint32_t kMarked = 0x2A1508;  // a colour no case loads, to see an entry untouched

// Red sits in the low byte and blue in the third: colour(8, 21, 42) is 8 + 5376 + 2752512 =
// 0x2A1508, which is kMarked. Levels of 0 to 63 cannot spill into the next byte.
uint32_t colour(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}

// Entry e of the fixture palette, as fixture_palette() builds it.
uint32_t fixture_colour(int e) {
    return colour(e % 64, (e * 3) % 64, (e * 7) % 64);
}

// Entries count from 1, so entry 7 covers offsets 18 to 20. Pass exactly three characters, or
// every later entry shifts and a case tests something else.
std::string with_triplet(int entry, std::string t) {
    std::string pal = fixture_palette();
    pal.replace(3 * (entry - 1), 3, t);
    return pal;
}

struct PaletteCase {
    const char* what;
    std::optional<std::string> file;  // nullopt: no file
    // Still 252 when a single entry is left untouched, because loading goes on past it; that entry
    // is named separately below.
    int good_entries;                 // entries 1..good_entries as the fixture gives them
    bool fails;
    std::optional<int> untouched;  // an entry the file leaves as it was
};

// A level is the character code less 100: 'd' is 0, char(99) is -1 and char(164) is 64. A red of
// -1 skips its entry and loading goes on, while a blue of -1 stops it. With 755 characters the
// last triplet, offsets 753 to 755, is cut short, so 251 entries are good.
TEST(PaletteFile, LoadsEachEntryUpToTheFirstBadTripletAndFailsThere) {
    const std::string all_d(756, 'd');
    const PaletteCase cases[] = {
        {"fixture", fixture_palette() + "\r\n", 252, false, {}},
        {"leading blanks skipped", "   " + fixture_palette(), 252, false, {}},
        {"comma after character 756", fixture_palette() + ",xyz\r\n", 252, false, {}},
        {"more after character 756", fixture_palette() + "dd" + "\r\n", 252, false, {}},
        {"red -1 leaves entry 7", with_triplet(7, {char(99), 'd', 'd'}), 252, false, 7},
        {"blue -1 fails", with_triplet(7, {'d', 'd', char(99)}), 6, true, {}},
        {"level 64 fails", with_triplet(30, {'d', char(164), 'd'}), 29, true, {}},
        {"blank in a triplet fails", with_triplet(100, {'d', ' ', 'd'}), 99, true, {}},
        {"755 characters", fixture_palette().substr(0, 755) + "\r\n", 251, true, {}},
        {"comma before character 756", with_triplet(200, {'d', ',', 'd'}), 199, true, {}},
        {"empty line", std::string("\r\n"), 0, true, {}},
        {"empty file", std::string(), 0, true, {}},
        {"missing file", std::nullopt, 0, true, {}},
    };
    for (const auto& c : cases) {
        HeadlessGame h;
        // Marking all 256 entries first is what lets the checks below tell an entry the loader set
        // from one it passed over.
        for (int e = 0; e < 256; ++e) h.pf.set_palette(e, kMarked);
        if (c.file) h.write("pal.stp", *c.file);
        bool failed = false;
        try {
            zb::load_palette_file(h.g);
        } catch (const zb::RunTimeFailure&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.what;
        EXPECT_EQ(h.pf.palette_entry(0), kMarked) << c.what << ": entry 0 is not the file's";
        for (int e = 1; e <= c.good_entries; ++e) {
            // An empty optional equals no number, so cases without an untouched entry check the
            // whole range.
            if (c.untouched == e) continue;
            ASSERT_EQ(h.pf.palette_entry(e), fixture_colour(e)) << c.what << ", entry " << e;
        }
        if (c.untouched) {
            EXPECT_EQ(h.pf.palette_entry(*c.untouched), kMarked) << c.what;
        }
        if (c.fails) {  // nothing after the failing triplet is set
            // The range starts at the failing entry itself: with blue bad in entry 7, its valid
            // red and green must not have been applied either.
            for (int e = c.good_entries + 1; e <= 255; ++e)
                ASSERT_EQ(h.pf.palette_entry(e), kMarked) << c.what << ", entry " << e;
        } else {
            // The file holds 252 triplets, and the entries beyond them repeat the colour of the
            // last one.
            for (int e = 253; e <= 255; ++e)
                EXPECT_EQ(h.pf.palette_entry(e), fixture_colour(252)) << c.what << ", " << e;
        }
    }
}

// Black is 0, so the marks set beforehand matter: without them a loader that did nothing could
// pass on a palette that starts black.
TEST(PaletteFile, AllLevelsZeroMakesEveryEntryBlack) {
    HeadlessGame h;
    for (int e = 0; e < 256; ++e) h.pf.set_palette(e, kMarked);
    h.write("pal.stp", std::string(756, 'd'));
    zb::load_palette_file(h.g);
    for (int e = 1; e <= 255; ++e) ASSERT_EQ(h.pf.palette_entry(e), 0u) << e;
}

// A read on file number 1 after the load must fail, which is how the test sees that the loader
// closed it.
TEST(PaletteFile, LeavesNoFileOpen) {
    HeadlessGame h;
    h.write("pal.stp", fixture_palette());
    zb::load_palette_file(h.g);
    EXPECT_THROW(h.pf.read_line(1), zb::RunTimeFailure);
}

struct SetupCase {
    const char* what;
    std::string file;
    float music_on, show_score;
    std::string music_file_name;
};

// The first character switches music, the second the score display, and the rest is the tune name,
// kept only when music is on. In "10a,b" the unquoted item ends at the comma, giving music 1,
// score 0 and name "a"; in quotes the comma belongs to the name.
TEST(SetupFile, TheFirstItemGivesMusicScoreDisplayAndTuneName) {
    const SetupCase cases[] = {
        {"both on with a name", "11song.cmf\r\n", 1, 1, "song.cmf"},
        {"music off ignores the name", "01song.cmf\r\n", 0, 1, ""},
        {"name ends at a comma", "10a,b\r\n", 1, 0, "a"},
        {"two characters: empty name", "11\r\n", 1, 1, ""},
        {"one character", "1\r\n", 1, 0, ""},
        {"empty first line", "\r\n11x.cmf\r\n", 0, 0, ""},
        {"leading blanks", "   11x.cmf\r\n", 1, 1, "x.cmf"},
        {"only '1' counts", "21x\r\n", 0, 1, ""},
        {"no line end", "11abc", 1, 1, "abc"},
        {"blanks kept in the name", "11my song.mid \r\n", 1, 1, "my song.mid "},
        {"later lines unread", "00\r\n11x\r\n", 0, 0, ""},
        {"quoted item", "\"11a,b\"\r\n", 1, 1, "a,b"},
    };
    for (const auto& c : cases) {
        HeadlessGame h;
        h.write("setup.zb", c.file);
        zb::read_setup_file(h.g);
        EXPECT_EQ(h.g.shell.music_on, c.music_on) << c.what;
        EXPECT_EQ(h.g.shell.show_score, c.show_score) << c.what;
        EXPECT_EQ(h.g.shell.music_file_name, c.music_file_name) << c.what;
        EXPECT_THROW(h.pf.read_line(1), zb::RunTimeFailure) << c.what << ": file left open";
    }
}

// Music must stay off after the failure, since the error trap sends a stop command when music is
// on; the exits scenarios expect none after a bad setup file.
TEST(SetupFile, MissingOrEmptyFileFailsWithMusicOff) {
    for (const bool exists : {false, true}) {
        HeadlessGame h;
        if (exists) h.write("setup.zb", "");
        EXPECT_THROW(zb::read_setup_file(h.g), zb::RunTimeFailure) << exists;
        EXPECT_EQ(h.g.shell.music_on, 0);
    }
}

// The name goes in unquoted and untrimmed, so " a b " leaves two blanks before /repeat, one from
// the name and one from the command.
TEST(SetupFile, PlayCommandIsPlainConcatenation) {
    const struct {
        std::string name, command;
    } cases[] = {
        {"song.cmf", "music /play:song.cmf /repeat:-1 /tempo:110"},
        {"", "music /play: /repeat:-1 /tempo:110"},
        {" a b ", "music /play: a b  /repeat:-1 /tempo:110"},
    };
    for (const auto& c : cases) {
        HeadlessGame h;
        h.g.shell.music_file_name = c.name;
        EXPECT_EQ(zb::music_play_command(h.g), c.command);
    }
    EXPECT_EQ(zb::kMusicStopCommand, "music /stop");
}

}  // namespace
}  // namespace zbtest
