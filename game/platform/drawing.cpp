// The screen's drawing operations. Lines and boxes are clipped at the screen's edge; images
// are not: an image that does not fit is the caller's failure.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/numeric.h"
#include "game/platform/failure.h"
#include "game/platform/platform.h"
#include "game/platform/platform_state.h"

namespace zb {
namespace {

bool on_screen(long x, long y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// Coordinates are 16-bit numbers on a PC; beyond that range a call is an overflow.
long coordinate(float v) {
    // Written as a negated range so that NaN, for which both comparisons are false, fails as well.
    if (!(v >= -32768.5f && v <= 32767.5f)) fail("coordinate " + std::to_string(v) + " overflows");
    return to_whole(v);
}

// The low eight bits of the rounded number: 300 gives 44 and -1 gives 255. The bound is 2^31, and
// NaN fails it too.
uint8_t colour_index(float colour) {
    if (!(std::fabs(colour) < 2147483648.0f))
        fail("colour " + std::to_string(colour) + " overflows");
    return uint8_t(to_whole(colour) & 0xFF);
}

// Points off the screen are dropped silently; this is how lines are clipped. Pixels lie row by
// row, one byte each.
void plot(PlatformState& s, long x, long y, uint8_t c) {
    if (on_screen(x, y)) s.screen[y * kScreenWidth + x] = c;
}

std::string point(long x, long y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace

void Platform::draw_line(float x1, float y1, float x2, float y2, float colour) {
    // Bresenham, so both end points and every step between are drawn exactly once.
    long x = coordinate(x1), y = coordinate(y1);
    const long xe = coordinate(x2), ye = coordinate(y2);
    // dy is kept negative, so the single error term can weigh both directions.
    const long dx = std::labs(xe - x), dy = -std::labs(ye - y);
    const long sx = x < xe ? 1 : -1, sy = y < ye ? 1 : -1;
    const uint8_t c = colour_index(colour);
    long err = dx + dy;
    for (;;) {
        // The walk also covers points off the screen, so the visible part has the same pixels as
        // the whole line would.
        plot(*state_, x, y, c);
        if (x == xe && y == ye) break;
        // Both tests use this one value, taken before err changes, and both may hold, which gives
        // a diagonal step. From (0, 0) to (3, 1), err starts at 2 and the points are (0, 0), (1,
        // 0), (2, 1), (3, 1).
        const long e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    state_->changed();
}

// Each side is clipped by itself, so a side off the screen is not drawn, rather than moved to the
// edge. Corners are drawn twice, which is harmless because plot overwrites.
void Platform::draw_box(float x1, float y1, float x2, float y2, float colour) {
    draw_line(x1, y1, x2, y1, colour);
    draw_line(x1, y2, x2, y2, colour);
    draw_line(x1, y1, x1, y2, colour);
    draw_line(x2, y1, x2, y2, colour);
}

void Platform::fill_box(float x1, float y1, float x2, float y2, float colour) {
    // Corners may come in any order. Clamping can leave bottom above top: y from -20 to -5 gives
    // top 0 and bottom -5, and no row is filled.
    const long left = std::max(0L, std::min(coordinate(x1), coordinate(x2)));
    const long right = std::min(long(kScreenWidth - 1), std::max(coordinate(x1), coordinate(x2)));
    const long top = std::max(0L, std::min(coordinate(y1), coordinate(y2)));
    const long bottom = std::min(long(kScreenHeight - 1), std::max(coordinate(y1), coordinate(y2)));
    const uint8_t c = colour_index(colour);
    for (long y = top; y <= bottom; ++y)
        std::fill_n(&state_->screen[y * kScreenWidth + left], std::max(0L, right - left + 1), c);
    state_->changed();
}

void Platform::capture_image(float x1, float y1, float x2, float y2,
                             std::span<uint8_t> destination) {
    const long left = std::min(coordinate(x1), coordinate(x2));
    const long right = std::max(coordinate(x1), coordinate(x2));
    const long top = std::min(coordinate(y1), coordinate(y2));
    const long bottom = std::max(coordinate(y1), coordinate(y2));
    // These are the smallest and largest corners, so testing the two covers the whole rectangle.
    if (!on_screen(left, top) || !on_screen(right, bottom))
        fail("capture_image: rectangle " + point(left, top) + "-" + point(right, bottom) +
             " leaves the screen");
    // Both edges belong to the image: 10 to 12 is 3 pixels wide.
    const int width = int(right - left + 1), height = int(bottom - top + 1);
    if (destination.size() < image_bytes(width, height))
        fail("capture_image: store of " + std::to_string(destination.size()) + " bytes for " +
             std::to_string(width) + " x " + std::to_string(height));
    // The header is the width in bits, then the height, each as 16 bits with the low byte first. A
    // width of 40 is stored as 320, the bytes 64 and 1. The rows follow from byte 4 without
    // padding.
    destination[0] = uint8_t(width * 8);
    destination[1] = uint8_t((width * 8) >> 8);
    destination[2] = uint8_t(height);
    destination[3] = uint8_t(height >> 8);
    uint8_t* out = destination.data() + 4;
    for (long y = top; y <= bottom; ++y, out += width)
        std::copy_n(&state_->screen[y * kScreenWidth + left], width, out);
}

void Platform::put_image(float x, float y, std::span<const uint8_t> image) {
    if (image.size() < 4) fail("put_image: no image header");
    // Undoes the bits of capture_image: 64 + 256 = 320, divided by 8 is 40.
    const int width = (image[0] | (image[1] << 8)) / 8;
    const int height = image[2] | (image[3] << 8);
    if (image.size() < image_bytes(width, height))
        fail("put_image: image of " + std::to_string(width) + " x " + std::to_string(height) +
             " in a store of " + std::to_string(image.size()) + " bytes");
    const long left = coordinate(x), top = coordinate(y);
    // After the coordinate check, so an overflow fails even for an empty image; before the screen
    // check, which would otherwise test a corner at left - 1 or top - 1.
    if (width == 0 || height == 0) return;
    if (!on_screen(left, top) || !on_screen(left + width - 1, top + height - 1))
        fail("put_image: " + std::to_string(width) + " x " + std::to_string(height) + " image at " +
             point(left, top) + " leaves the screen");
    const uint8_t* in = image.data() + 4;
    for (int row = 0; row < height; ++row) {
        uint8_t* out = &state_->screen[(top + row) * kScreenWidth + left];
        // Images are combined by exclusive or, so putting the same one twice in the same place
        // restores the screen: 5 over 3 gives 6, and 5 over 6 gives 3 again. Colour 0 leaves a
        // pixel as it was.
        for (int col = 0; col < width; ++col) out[col] ^= *in++;
    }
    state_->changed();
}

}  // namespace zb
