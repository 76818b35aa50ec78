// Screen, palette and picture facilities.
#include <cmath>
#include <vector>

#include "platform_fixture.h"

using zb::RunTimeFailure;
using zbtest::HeadlessPlatform;

namespace {

// The tests draw on a headless platform in graphics mode and read back pixels, captured bytes or
// palette entries. The image helper builds the layout that put_image takes and capture_image
// writes: width times 8 and height as 16-bit numbers, low byte first, then one byte a pixel, row
// by row. Drawing an image combines it with the screen by XOR, so several expectations depend on
// what was filled in before. Images that do not fit, bad palette values and bad picture files
// throw RunTimeFailure, whereas a box is clipped.
std::vector<uint8_t> image(int width, int height, uint8_t first) {
    std::vector<uint8_t> bytes(zb::image_bytes(width, height));
    bytes[0] = uint8_t(width * 8), bytes[1] = uint8_t((width * 8) >> 8);
    bytes[2] = uint8_t(height), bytes[3] = uint8_t(height >> 8);
    for (std::size_t i = 4; i < bytes.size(); ++i) bytes[i] = uint8_t(first + i);
    return bytes;
}

TEST(PutImage, SecondDrawingRestoresTheScreenAndIndexZeroLeavesPixels) {
    HeadlessPlatform h;
    h.pf.set_graphics_mode();
    // The background is not 0, because on 0 an XOR and a plain copy would look the same.
    h.pf.fill_box(0, 0, 319, 199, 0x5A);
    std::vector<uint8_t> img = image(3, 2, 0);
    img[4] = 0;  // top-left image pixel: index 0
    h.pf.put_image(10, 20, img);
    EXPECT_EQ(h.pixel(10, 20), 0x5A);
    // Pixel bytes start at offset 4, so (11, 20) is img[5] = 5 and shows 0x5A ^ 5 = 0x5F. In the
    // next row (12, 21) is at 4 + 3 + 2 = 9. Column 13 is the first one past the image.
    EXPECT_EQ(h.pixel(11, 20), 0x5A ^ img[5]);
    EXPECT_EQ(h.pixel(12, 21), 0x5A ^ img[9]);
    EXPECT_EQ(h.pixel(13, 21), 0x5A);
    // The second XOR cancels the first: 0x5F ^ 5 is 0x5A again.
    h.pf.put_image(10, 20, img);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(h.pixel(x, y), 0x5A) << x << "," << y;
}

TEST(PutImage, AnyPixelOffTheScreenFailsInsteadOfClipping) {
    HeadlessPlatform h;
    h.pf.set_graphics_mode();
    const std::vector<uint8_t> img = image(8, 8, 1);
    // An 8 x 8 image fits up to 312 + 8 = 320 and 192 + 8 = 200. Coordinates are rounded before
    // the check, halves to the even number: 312.5 becomes 312 and fits, 313.5 becomes 314 and does
    // not.
    struct Case {
        float x, y;
        bool fits;
    } cases[] = {
        {0, 0, true},    {312, 192, true}, {-1, 0, false},    {0, -1, false},
        {313, 0, false}, {0, 193, false},  {312.5f, 0, true}, {313.5f, 0, false},
    };
    for (const Case& c : cases) {
        if (c.fits)
            EXPECT_NO_THROW(h.pf.put_image(c.x, c.y, img)) << c.x << "," << c.y;
        else
            EXPECT_THROW(h.pf.put_image(c.x, c.y, img), RunTimeFailure) << c.x << "," << c.y;
    }
    // A store shorter than its header promises.
    EXPECT_THROW(h.pf.put_image(0, 0, std::span(img).first(img.size() - 1)), RunTimeFailure);
    // Three bytes do not even hold the four-byte header, so the size must be checked before the
    // header is read.
    EXPECT_THROW(h.pf.put_image(0, 0, std::span(img).first(3)), RunTimeFailure);
}

TEST(CaptureImage, CornersInEitherOrderAndTheStoreSize) {
    HeadlessPlatform h;
    h.pf.set_graphics_mode();
    // Gives each of the 64 pixels its own value, from 1 to 1 + 7 + 16 * 7 = 120, so a pixel taken
    // from the wrong place cannot go unnoticed.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) h.pf.fill_box(x, y, x, y, float(1 + x + 16 * y));
    // 4 x 3 pixels need 4 + 12 = 16 bytes. Rows follow without padding, so the second starts at
    // index 8.
    std::vector<uint8_t> a(zb::image_bytes(4, 3)), b(a.size());
    h.pf.capture_image(2, 3, 5, 5, a);
    h.pf.capture_image(5, 5, 2, 3, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0] | (a[1] << 8), 32);  // width * 8
    EXPECT_EQ(a[2] | (a[3] << 8), 3);
    EXPECT_EQ(a[4], 1 + 2 + 16 * 3);
    EXPECT_EQ(a[5], 1 + 3 + 16 * 3);
    EXPECT_EQ(a[8], 1 + 2 + 16 * 4);
    EXPECT_EQ(a.back(), 1 + 5 + 16 * 5);

    // One store is filled with 0xEE to reveal stray writes; the other is a single byte too short
    // for the image.
    std::vector<uint8_t> store(100, 0xEE), small(zb::image_bytes(4, 3) - 1);
    EXPECT_THROW(h.pf.capture_image(2, 3, 5, 5, small), RunTimeFailure);
    // An image kept at an offset in a larger store; the rest of the store is untouched.
    h.pf.capture_image(2, 3, 5, 5, std::span(store).subspan(50));
    EXPECT_TRUE(std::equal(a.begin(), a.end(), store.begin() + 50));
    EXPECT_EQ(store[49], 0xEE);
    EXPECT_EQ(store[50 + a.size()], 0xEE);
    // Only 10 of the 100 bytes are left from offset 90, and the image needs 16.
    EXPECT_THROW(h.pf.capture_image(2, 3, 5, 5, std::span(store).subspan(90)), RunTimeFailure);

    // Captured and put back on a cleared area, the picture comes back.
    h.pf.fill_box(0, 0, 7, 7, 0);
    // The area has to be 0 at this point: XOR with 0 gives the image itself, while drawing over
    // the old pixels would have erased them.
    h.pf.put_image(2, 3, a);
    std::vector<uint8_t> again(a.size());
    h.pf.capture_image(2, 3, 5, 5, again);
    EXPECT_EQ(again, a);
}

TEST(Drawing, LinesAndBoxesIncludeTheirEdgesAndTakeTheColourModulo256) {
    HeadlessPlatform h;
    h.pf.set_graphics_mode();
    // Colour 258 is stored as 258 - 256 = 2, and both end rows, 5 and 9, are drawn.
    h.pf.draw_line(10, 5, 10, 9, 258);
    for (int y = 4; y <= 10; ++y) EXPECT_EQ(h.pixel(10, y), (y >= 5 && y <= 9) ? 2 : 0) << y;
    h.pf.draw_line(20, 20, 23, 26, 7);  // both ends drawn, the steep way one pixel a row
    EXPECT_EQ(h.pixel(20, 20), 7);
    EXPECT_EQ(h.pixel(23, 26), 7);
    // The line goes 3 columns across and 6 rows down, so a gap or a doubled pixel would make some
    // row's count differ from 1.
    for (int y = 20; y <= 26; ++y) {
        int count = 0;
        for (int x = 19; x <= 24; ++x) count += h.pixel(x, y) == 7;
        EXPECT_EQ(count, 1) << y;
    }
    h.pf.draw_box(100, 100, 104, 103, 9);
    EXPECT_EQ(h.pixel(100, 100), 9);
    EXPECT_EQ(h.pixel(104, 103), 9);
    EXPECT_EQ(h.pixel(102, 100), 9);
    EXPECT_EQ(h.pixel(102, 101), 0);
    // The corners come with the larger x first, so this also checks that their order does not
    // matter.
    h.pf.fill_box(203.5f, 50, 200, 52.5f, 4);  // 203.5 -> 204, 52.5 -> 52
    EXPECT_EQ(h.pixel(200, 50), 4);
    EXPECT_EQ(h.pixel(204, 52), 4);
    EXPECT_EQ(h.pixel(205, 52), 0);
    EXPECT_EQ(h.pixel(204, 53), 0);
    // Clipped at the edges.
    EXPECT_NO_THROW(h.pf.fill_box(-10, -10, 400, 300, 1));
    EXPECT_EQ(h.pixel(319, 199), 1);
    // A coordinate this large is refused rather than clipped, although the line starts on the
    // screen.
    EXPECT_THROW(h.pf.draw_line(0, 0, 1e9f, 0, 1), RunTimeFailure);
}

TEST(Palette, ValuesAndTheirFailures) {
    HeadlessPlatform h;
    // A value is made of three parts, each 0 to 63, with weights 1, 256 and 65536; 64 in any part
    // is an error. The rows share one platform and run in order: the -1 row expects what the row
    // before it stored.
    struct Case {
        float index, value;
        bool ok;
        uint32_t stored;
    } cases[] = {
        {5, 63 + 256 * 10 + 65536 * 63, true, 63 + 256 * 10 + 65536 * 63},
        {5, -1, true, 63 + 256 * 10 + 65536 * 63},  // -1 leaves the entry as it was
        {255, 0, true, 0},
        {4.5f, 1, true, 1},  // index 4.5 -> 4
        {3, 64, false, 0},
        {3, 256 * 64, false, 0},
        {3, 65536 * 64, false, 0},
        {3, 1 << 24, false, 0},
        {3, -2, false, 0},
        {256, 0, false, 0},
        {-1, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Rounds halves to even, so the entry read back is the one that set_palette is expected to
        // choose for 4.5.
        const int index = int(std::lrint(c.index));
        if (c.ok) {
            h.pf.set_palette(c.index, c.value);
            EXPECT_EQ(h.pf.palette_entry(index), c.stored) << c.index << " " << c.value;
        } else {
            EXPECT_THROW(h.pf.set_palette(c.index, c.value), RunTimeFailure)
                << c.index << " " << c.value;
        }
    }
}

TEST(LoadPicture, TheScreenFromItsFirstByteAndNothingElse) {
    zbtest::ScratchDir dir;
    // Builds the seven bytes ahead of the pixels: the marker 0xFD, then segment, offset and
    // length, each low byte first. A length of 64000, which is 0xFA00, is written as 00 FA.
    auto header = [](unsigned segment, unsigned offset, unsigned length) {
        return std::string{char(0xFD),          char(segment & 0xFF), char(segment >> 8),
                           char(offset & 0xFF), char(offset >> 8),    char(length & 0xFF),
                           char(length >> 8)};
    };
    std::string pixels(64000, 'x');
    // The pattern repeats every 256 bytes and a row has 320, so neighbouring bytes and rows
    // differ: pixels 319 and 320 are 185 and 192. Data shifted by one byte would fail the checks
    // below.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = char(i * 7);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"whole screen", header(0xA000, 0, 64000) + pixels, true},
        {"whole screen and a trailing byte", header(0xA000, 0, 64000) + pixels + "\x1a", true},
        {"first rows only", header(0xA000, 0, 640) + pixels.substr(0, 640), true},
        {"other segment", header(0xB800, 0, 100) + pixels.substr(0, 100), false},
        {"offset", header(0xA000, 1, 100) + pixels.substr(0, 100), false},
        {"past the screen", header(0xA000, 0, 64001) + pixels + "x", false},
        {"short data", header(0xA000, 0, 64000) + pixels.substr(0, 63999), false},
        {"short header", header(0xA000, 0, 64000).substr(0, 6), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        // Each case gets a new platform and a filled screen, so nothing drawn by an earlier
        // picture can satisfy a later check.
        HeadlessPlatform h;
        h.pf.set_graphics_mode();
        h.pf.fill_box(0, 0, 319, 199, 0xAB);
        const std::string path = dir.write("p.pix", c.bytes);
        if (!c.ok) {
            EXPECT_THROW(h.pf.load_picture(path), RunTimeFailure) << c.what;
            continue;
        }
        h.pf.load_picture(path);
        // Takes off the seven header bytes and caps the rest, so the trailing byte of the second
        // case is not counted as a pixel.
        const std::size_t length = std::min<std::size_t>(c.bytes.size() - 7, 64000);
        EXPECT_EQ(h.pixel(319, 0), uint8_t(pixels[319])) << c.what;
        EXPECT_EQ(h.pixel(0, 1), uint8_t(pixels[320])) << c.what;
        // A picture of 640 bytes covers two rows only, and the last pixel must keep the 0xAB it
        // was filled with.
        EXPECT_EQ(h.pixel(319, 199), length == 64000 ? uint8_t(pixels[63999]) : 0xAB) << c.what;
    }
    HeadlessPlatform h;
    EXPECT_THROW(h.pf.load_picture(dir.path("missing.pix")), RunTimeFailure);
}

}  // namespace
