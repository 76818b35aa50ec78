// The text grid on the graphics screen, the text screen and the font.
#include <set>

#include "font8x8.h"
#include "platform_fixture.h"

using zb::RunTimeFailure;
using zbtest::HeadlessPlatform;

namespace {

// Checks text output on both screens and the font behind it. On the graphics screen the tests
// print through the platform and compare single pixels with the font's bits; on the text screen
// they compare the whole contents as one string. The cursor carries over from one print to the
// next, so the order of calls within a test matters.
TEST(PrintText, DrawsGlyphsInTheCursorCellAndMovesToTheNextRow) {
    HeadlessPlatform h;
    h.pf.set_graphics_mode();
    // Colour 9 marks what printing leaves alone, since the cells' own background comes out as 0.
    h.pf.fill_box(0, 0, 319, 199, 9);
    h.pf.set_text_colour(14);
    h.pf.set_text_position(3, 5);
    h.pf.print_text("AB");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The highest bit of a glyph row is its leftmost pixel. Rows and columns count from 1,
            // so row 3, column 5 starts at x = 4 * 8 = 32 and y = 2 * 8 = 16.
            const bool on_a = zb::kFont8x8['A'][y] & (0x80 >> x);
            const bool on_b = zb::kFont8x8['B'][y] & (0x80 >> x);
            EXPECT_EQ(h.pixel(32 + x, 16 + y), on_a ? 14 : 0);  // row 3, column 5
            EXPECT_EQ(h.pixel(40 + x, 16 + y), on_b ? 14 : 0);
        }
    // The two cells cover x 32 to 47 and y 16 to 23; these three points lie just left, right and
    // below.
    EXPECT_EQ(h.pixel(31, 16), 9);
    EXPECT_EQ(h.pixel(48, 16), 9);
    EXPECT_EQ(h.pixel(32, 24), 9);
    EXPECT_EQ(h.pf.text_row(), 4);
    EXPECT_EQ(h.pf.text_column(), 1);
    h.pf.print_text("");  // only moves down
    EXPECT_EQ(h.pf.text_row(), 5);
    EXPECT_EQ(h.pixel(0, 32), 9);
}

TEST(PrintText, PositionAndColourFailuresDependOnTheScreenInUse) {
    HeadlessPlatform h;
    h.pf.set_graphics_mode();
    EXPECT_THROW(h.pf.set_text_position(0, 1), RunTimeFailure);
    // The graphics screen has 25 rows of 40 columns; the text screen below keeps the 25 rows but
    // has 80 columns.
    EXPECT_THROW(h.pf.set_text_position(26, 1), RunTimeFailure);
    EXPECT_THROW(h.pf.set_text_position(1, 41), RunTimeFailure);
    EXPECT_NO_THROW(h.pf.set_text_position(25, 40));
    EXPECT_THROW(h.pf.set_text_colour(7, 0), RunTimeFailure);  // no background on graphics
    EXPECT_THROW(h.pf.set_text_colour(256), RunTimeFailure);
    EXPECT_NO_THROW(h.pf.set_text_colour(255));
    h.pf.set_text_mode();
    EXPECT_NO_THROW(h.pf.set_text_position(25, 80));
    EXPECT_THROW(h.pf.set_text_position(1, 81), RunTimeFailure);
    EXPECT_NO_THROW(h.pf.set_text_colour(7, 0));
    EXPECT_THROW(h.pf.set_text_colour(7, 16), RunTimeFailure);
}

TEST(TextScreen, RowsLoseTrailingBlanksAndTrailingEmptyRows) {
    HeadlessPlatform h;
    h.pf.set_graphics_mode();
    h.pf.print_text("graphics text is not on the text screen");
    h.pf.set_text_mode();
    h.pf.set_text_colour(7, 0);
    h.pf.clear_screen();
    h.pf.set_text_position(2, 3);
    h.pf.print_text("Exiting to DOS !  ");
    h.pf.print_text("");
    EXPECT_TRUE(h.pf.in_text_mode());
    // Row 1 is empty and gives the bare line feed, column 3 gives the two blanks in front, and the
    // two blanks after the "!" are gone.
    EXPECT_EQ(h.pf.text_screen(), "\n  Exiting to DOS !\n");
    h.pf.clear_screen();
    EXPECT_EQ(h.pf.text_screen(), "");
    EXPECT_EQ(h.pf.text_row(), 1);
    // A long text wraps onto the next row; the bottom row scrolls up.
    h.pf.set_text_position(25, 79);
    h.pf.print_text("xyz");
    // x and y fill columns 79 and 80 and z wraps, which scrolls once; the move to the next row
    // after printing scrolls again. So "xy" ends on row 23, below 22 empty rows, and "z" on row
    // 24.
    EXPECT_EQ(h.pf.text_screen(), std::string(22, '\n') + std::string(78, ' ') + "xy\nz\n");
}

TEST(Font, PrintableAsciiHasItsOwnVisibleGlyphs) {
    std::set<std::array<uint8_t, 8>> seen;
    for (int code = 33; code <= 126; ++code) {
        const auto& glyph = zb::kFont8x8[code];
        int bits = 0;
        for (uint8_t row : glyph) bits += __builtin_popcount(row);
        EXPECT_GT(bits, 0) << code;
        // insert reports false in second when an equal glyph is already in the set.
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << code << " repeated";
    }
    EXPECT_EQ(zb::kFont8x8[' '], (std::array<uint8_t, 8>{}));
    // 'l' lies in the middle columns, '_' on the bottom rows: the glyphs are not shifted.
    EXPECT_EQ(zb::kFont8x8['_'][0], 0);
    // Either of the two bottom rows may hold the line, so the rows are joined before the test.
    EXPECT_NE(zb::kFont8x8['_'][6] | zb::kFont8x8['_'][7], 0);
    EXPECT_NE(zb::kFont8x8['-'][3] | zb::kFont8x8['-'][4], 0);
    EXPECT_EQ(zb::kFont8x8['-'][0], 0);
    // The PC's box and block characters are there too.
    EXPECT_EQ(zb::kFont8x8[219], (std::array<uint8_t, 8>{255, 255, 255, 255, 255, 255, 255, 255}));
}

}  // namespace
