/*
 * Tests the path of a palette from GIMP text, through parsing into levels of 0 to 63, to a
 * one-line file of characters and back into packed colours. shipped() loads the real palette for
 * the tests of its colours, and gimp_palette() builds sources that most rejection cases start
 * from. The last test runs the program itself to see that a bad source leaves no output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/platform/png_writer.h"
#include "tools/art/palette_source.h"

namespace zb::art {
namespace {

// A file that cannot be opened gives an empty string, which the parser rejects, so a wrong path
// shows up as a failed parse.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A GIMP palette of `entries` colours, all black except entry 2 at the fade start.
std::string gimp_palette(int entries) {
    std::string text = "GIMP Palette\nName: test\nColumns: 16\n#\n";
    for (int e = 0; e < entries; ++e) {
        text += e == 2 ? "0 138 223\tsky\n" : "0 0 0\n";
    }
    return text;
}

PaletteSource shipped() {
    PaletteSource palette;
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(parse_gimp_palette(read_text(ZB_PALETTE_SOURCE), "palette.gpl", palette, error))
        << error;
    return palette;
}

TEST(PaletteSource, EveryLevelSurvivesTheTripThroughEightBits) {
    for (int level = 0; level <= 63; ++level) {
        EXPECT_EQ(level_from_8bit(level_to_8bit(level)), level) << level;
    }
}

TEST(PaletteSource, PaletteFileIsOneLineOfLevelCharacters) {
    std::string file = palette_file(shipped());
    // 252 entries of three characters make 756, and the line end adds two.
    ASSERT_EQ(file.size(), 756u + 2u);
    EXPECT_EQ(file.substr(756), "\r\n");
    for (std::size_t i = 0; i < 756; ++i) {
        // Level 0 is code 100 and level 63 code 163, so the 100, 134, 155 expected of entry 2 are
        // levels 0, 34 and 55.
        int code = static_cast<unsigned char>(file[i]);
        EXPECT_TRUE(code >= 100 && code <= 163) << "character " << i << " has code " << code;
    }
    // Entry 2 is characters 4..6.
    EXPECT_EQ(file.substr(3, 3), std::string({char(100), char(134), char(155)}));
}

TEST(PaletteSource, ReadingThePaletteFileGivesTheSourceColours) {
    PaletteSource palette = shipped();
    std::array<uint32_t, 256> loaded{};
    std::string error;
    ASSERT_TRUE(read_palette_file(palette_file(palette), 0, loaded, error)) << error;
    for (int e = 1; e <= 252; ++e) EXPECT_EQ(loaded[e], packed(palette[e])) << e;
    // The file ends with entry 252; the last three take its colour.
    for (int e = 253; e <= 255; ++e) EXPECT_EQ(loaded[e], loaded[252]) << e;
}

// A moving thing drawn by exclusive-or shows entry 16h + b over scenery b; that entry must
// be the mover's own colour, or it changes colour with the scenery behind it.
TEST(ShippedPalette, MoverColoursLookTheSameOverAnyScenery) {
    PaletteSource palette = shipped();
    ASSERT_EQ(palette.size(), 256u);
    // With h = 2 and b = 3, 32 xor 3 is 35, so entry 35 must equal entry 32. b = 0 would compare
    // an entry with itself.
    for (int h = 1; h <= 15; ++h) {
        for (int b = 1; b <= 15; ++b) {
            EXPECT_EQ(palette[16 * h + b], palette[16 * h]) << "entry " << 16 * h + b;
        }
    }
}

double luminance(const Rgb6& c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

TEST(ShippedPalette, TextColoursStandOutFromTheirBackgrounds) {
    PaletteSource palette = shipped();
    // The luminance weights add up to 1 and the menu background comes to 0.114 * 15 = 1.71, so
    // entries 1 and 40 must exceed 31.71 and entry 32 must exceed 30.
    const Rgb6 menu_background{0, 0, 15}, black{0, 0, 0};
    struct Case {
        int entry;
        Rgb6 background;
    };
    for (Case c : {Case{1, menu_background}, Case{40, menu_background}, Case{32, black}}) {
        EXPECT_GT(luminance(palette[c.entry]) - luminance(c.background), 30.0)
            << "entry " << c.entry;
    }
}

TEST(PaletteSource, RejectsBadSources) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    std::string good = gimp_palette(256);
    std::string wrong_fade = good;
    wrong_fade.replace(wrong_fade.find("0 138 223"), 9, "0 138 210");
    // gimp_palette(253) supplies entries 0 to 252, so a line added to it is entry 253 and the
    // source fails for that line, not for being too short.
    const Case cases[] = {
        {"no header", "Name: x\n0 0 0\n", "not a GIMP palette"},
        {"empty", "", "empty"},
        {"too few entries", gimp_palette(200), "needs 0..252"},
        {"channel above 255", gimp_palette(253) + "256 0 0\n", "not in 0..255"},
        {"missing channel", gimp_palette(253) + "12 13\n", "three numbers"},
        {"253 differs from 252", gimp_palette(253) + "4 4 4\n", "entry 253"},
        {"more than 256", gimp_palette(257), "more than 256"},
        {"fade colour moved", wrong_fade, "entry 2"},
    };
    for (const Case& c : cases) {
        PaletteSource palette;
        std::string error;
        EXPECT_FALSE(parse_gimp_palette(c.text, "p.gpl", palette, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    PaletteSource palette;
    std::string error;
    EXPECT_TRUE(parse_gimp_palette(good, "p.gpl", palette, error)) << error;
}

TEST(PaletteFile, RejectsShortLinesAndLevelsOutOfRange) {
    std::array<uint32_t, 256> loaded{};
    std::string error;
    EXPECT_FALSE(read_palette_file(std::string(755, 'd') + "\r\n", 0, loaded, error));
    // The letter d is code 100, level 0; the 164 put in its place is one above the highest code.
    std::string bad(756, 'd');
    bad[10] = char(164);
    EXPECT_FALSE(read_palette_file(bad, 0, loaded, error));
    // The line end is optional when reading.
    EXPECT_TRUE(read_palette_file(std::string(756, 'd'), 0, loaded, error)) << error;
}

TEST(PaletteCommand, WritesNothingForABadSource) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "zb_art_palette_test-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    const fs::path dir = folder;
    // Entries 0 to 99 only, while a source needs 0 to 252.
    std::ofstream(dir / "bad.gpl") << gimp_palette(100);
    fs::remove(dir / "pal.stp");
    std::string command = std::string(ZB_ART_PROGRAM) + " palette " + (dir / "bad.gpl").string() +
                          " " + (dir / "pal.stp").string() + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "pal.stp"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zb::art
