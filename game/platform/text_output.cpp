// Text on whichever screen is in use: the 40 x 25 grid of 8 x 8 cells on the graphics screen,
// or the 80 x 25 text screen.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "font8x8.h"
#include "game/numeric.h"
#include "game/platform/failure.h"
#include "game/platform/platform.h"
#include "game/platform/platform_state.h"

namespace zb {
namespace {

// The 16 colours of the text screen, 6-bit levels.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    // Red sits in the low byte, then green, then blue: rgb(42, 21, 0) is 42 + 256 * 21 = 5418.
    return r + 256 * g + 65536 * b;
}
constexpr uint32_t kTextPalette[16] = {
    rgb(0, 0, 0),    rgb(0, 0, 42),   rgb(0, 42, 0),   rgb(0, 42, 42),
    rgb(42, 0, 0),   rgb(42, 0, 42),  rgb(42, 21, 0),  rgb(42, 42, 42),
    rgb(21, 21, 21), rgb(21, 21, 63), rgb(21, 63, 21), rgb(21, 63, 63),
    rgb(63, 21, 21), rgb(63, 21, 63), rgb(63, 63, 21), rgb(63, 63, 63),
};

// Turns a float argument into a whole number within low..high, or fails with a message naming
// `what`.
long whole_in(float v, long low, long high, const char* what) {
    // The float is tested before to_whole sees it, so huge values and NaN, which fails both
    // comparisons, become low - 1 and are refused below. The margin of one on either side leaves
    // fractions near the limits to to_whole's rounding; the second test then decides.
    const long w = (v > low - 1 && v < high + 1) ? to_whole(v) : low - 1;
    if (w < low || w > high)
        fail(std::string(what) + " " + std::to_string(v) + " outside " + std::to_string(low) +
             ".." + std::to_string(high));
    return w;
}

// Row and column count from 1: row 25, column 40 starts at x = 312, y = 192, the last cell of the
// 320 x 200 screen. Pixels outside the glyph's shape are set to 0, so old text in the cell is
// wiped.
void draw_glyph(PlatformState& s, int row, int column, uint8_t code) {
    const auto& glyph = kFont8x8[code];
    const int x0 = 8 * (column - 1), y0 = 8 * (row - 1);
    for (int y = 0; y < 8; ++y) {
        uint8_t* out = &s.screen[(y0 + y) * kScreenWidth + x0];
        for (int x = 0; x < 8; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? uint8_t(s.foreground) : 0;
    }
}

// Moving down from the bottom row scrolls the screen in use up by one row.
void next_row(PlatformState& s) {
    s.cursor_column = 1;
    if (s.cursor_row < kTextRows) {
        ++s.cursor_row;
        return;
    }
    if (s.text_mode) {
        // Source and target overlap, which memmove allows and memcpy does not. Characters and
        // attributes must move together, or the text would take on the colours of another row.
        std::memmove(s.text_chars.data(), s.text_chars.data() + kTextColumns,
                     kTextColumns * (kTextRows - 1));
        std::memmove(s.text_attributes.data(), s.text_attributes.data() + kTextColumns,
                     kTextColumns * (kTextRows - 1));
        const std::size_t last = kTextColumns * (kTextRows - 1);
        std::fill_n(s.text_chars.data() + last, kTextColumns, ' ');
        // The fresh row takes the current background, with foreground 0 under its blanks.
        std::fill_n(s.text_attributes.data() + last, kTextColumns, uint8_t(s.background << 4));
    } else {
        // One text row is 8 pixel lines of 320 bytes, 2560 in all; the freed lines at the bottom
        // become colour 0.
        const std::size_t row_bytes = std::size_t(kScreenWidth) * 8;
        std::memmove(s.screen.data(), s.screen.data() + row_bytes, s.screen.size() - row_bytes);
        std::fill_n(s.screen.data() + s.screen.size() - row_bytes, row_bytes, 0);
    }
}

}  // namespace

void Platform::set_text_position(float row, float column) {
    PlatformState& s = *state_;
    s.cursor_row = int(whole_in(row, 1, kTextRows, "text row"));
    s.cursor_column = int(whole_in(column, 1, s.columns(), "text column"));
}

void Platform::set_text_colour(float foreground) {
    PlatformState& s = *state_;
    // On the text screen 16..31 are accepted as the blinking colours; on the graphics screen the
    // number is the byte stored for each pixel.
    s.foreground = int(whole_in(foreground, 0, s.text_mode ? 31 : 255, "text colour"));
}

void Platform::set_text_colour(float foreground, float background) {
    PlatformState& s = *state_;
    if (!s.text_mode) fail("set_text_colour: a background on the graphics screen");
    s.foreground = int(whole_in(foreground, 0, 31, "text colour"));
    s.background = int(whole_in(background, 0, 15, "background colour"));
}

// Prints from the cursor and then always moves to a new row, even for empty text, so text ending
// on the bottom row scrolls the screen.
void Platform::print_text(std::string_view text) {
    PlatformState& s = *state_;
    for (unsigned char code : text) {
        // The wrap waits for the next character. A text that exactly fills the row therefore moves
        // down once, by the call after the loop, and leaves no blank row behind it.
        if (s.cursor_column > s.columns()) next_row(s);
        if (s.text_mode) {
            const int cell = (s.cursor_row - 1) * kTextColumns + (s.cursor_column - 1);
            // Background goes in the high four bits, foreground in the low four: background 1 with
            // foreground 30 gives 16 + 14 = 30.
            s.text_chars[cell] = code;
            // Colours 16..31 blink on a PC; shown steady here.
            s.text_attributes[cell] = uint8_t((s.background << 4) | (s.foreground & 15));
        } else {
            draw_glyph(s, s.cursor_row, s.cursor_column, code);
        }
        ++s.cursor_column;
    }
    next_row(s);
    s.changed();
}

// Reads the text cells whichever screen is in use. Trailing blanks of each row and empty rows at
// the bottom are cut, while empty rows between texts stay.
std::string Platform::text_screen() const {
    const PlatformState& s = *state_;
    std::string out;
    std::size_t kept = 0;  // length of out up to the last row that is not empty
    for (int row = 0; row < kTextRows; ++row) {
        const char* begin = reinterpret_cast<const char*>(&s.text_chars[row * kTextColumns]);
        std::size_t length = kTextColumns;
        while (length > 0 && begin[length - 1] == ' ') --length;
        out.append(begin, length);
        if (length > 0) kept = out.size();
        out += '\n';
    }
    // With A in row 1 and B in row 3, `kept` is 4, the length of A, two line ends and B; one line
    // end is then put back. A blank screen gives an empty string.
    out.resize(kept);
    if (kept > 0) out += '\n';
    return out;
}

void Platform::render_text_screen(std::span<uint8_t> pixels) const {
    const PlatformState& s = *state_;
    constexpr int kWidth = kTextColumns * 8;
    // The picture needs 640 * 200 = 128000 bytes; a smaller span is left untouched.
    if (pixels.size() < std::size_t(kWidth) * kScreenHeight) return;
    for (int cell = 0; cell < kTextColumns * kTextRows; ++cell) {
        const auto& glyph = kFont8x8[s.text_chars[cell]];
        // Three bits of background are used, so background 9 shows as colour 1.
        const uint8_t fg = s.text_attributes[cell] & 15, bg = (s.text_attributes[cell] >> 4) & 7;
        const int x0 = (cell % kTextColumns) * 8, y0 = (cell / kTextColumns) * 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pixels[(y0 + y) * kWidth + x0 + x] = (glyph[y] & (0x80 >> x)) ? fg : bg;
    }
}

// The pixels that render_text_screen writes are indexes into these 16 entries.
const uint32_t* Platform::text_palette() {
    return kTextPalette;
}

}  // namespace zb
