// load_tile_images on a synthetic picture whose every pixel is non-zero.
#include <gtest/gtest.h>

#include <cstring>

#include "game/assets/image_bank.h"
#include "game/platform/failure.h"
#include "level_fixture.h"

namespace {

using I = zb::BankImage;

// The remainder runs from 0 to 254, so the value is 1 to 255 and a zero found later must come from
// the loader. Pixel (5, 5) has 35 + 65 = 100 and becomes 101. One column further adds 7 and one
// row further 13, so an image cut out one pixel off shows up.
uint8_t picture_pixel(int x, int y) {
    return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 255);
}

std::string picture_file(uint8_t marker) {
    std::string f = {char(marker), 0, char(0xA0), 0, 0, 0, char(0xFA)};
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) f.push_back(char(picture_pixel(x, y)));
    }
    return f;
}

struct Loaded : zbtest::LevelGame {
    explicit Loaded(uint8_t marker = 0xFD) {
        // cwd is declared below but is built before this body runs, so the picture can be written
        // to the scratch folder before load_tile_images looks for it.
        cwd.write("zbla.pix", picture_file(marker));
        zb::load_tile_images(g);
    }
    zbtest::ScratchCwd cwd;
};

TEST(TileCapture, EveryImageHoldsItsRectangleWithItsLeftColumnBlack) {
    struct Case {
        I image;
        int left, top, right, bottom;
    };
    const Case corners[] = {
        {I::Ground, 5, 5, 21, 21},     {I::StoneBlock, 293, 5, 309, 21},
        {I::Boot, 5, 26, 21, 42},      {I::ExitDoor, 101, 26, 117, 46},
        {I::Vines, 149, 26, 165, 42},  {I::Digit0, 165, 26, 170, 36},
        {I::Digit8, 293, 26, 298, 36}, {I::Digit9, 5, 47, 10, 57},
        {I::Spikes, 21, 47, 37, 63},   {I::Gem, 293, 47, 309, 63},
    };
    for (const Case& c : corners) {
        zb::ImageRect r = zb::image_rect(int(c.image));
        EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
                  (std::array{c.left, c.top, c.right, c.bottom}))
            << "image " << int(c.image);
    }

    Loaded t;
    for (int k = 1; k <= zb::AssetsState::kImages; ++k) {
        SCOPED_TRACE("image " + std::to_string(k));
        zb::ImageRect r = zb::image_rect(k);
        const auto& image = t.g.assets.image_bank[k];
        // Both edges belong to the image: 5 to 21 is 17 pixels.
        int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        ASSERT_EQ(image.size(), zb::image_capacity_bytes(k));
        // The buffer starts with two 16-bit numbers, low byte first: the width in bits, 17 * 8 =
        // 136 for most tiles listed above, and the height. Pixels follow from byte 4, row by row.
        // The size is checked first because the lines below index into the buffer.
        ASSERT_EQ(image[0] | image[1] << 8, w * 8);
        ASSERT_EQ(image[2] | image[3] << 8, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The exit door's bottom pixel of the left column lies below the pass line.
                bool black = x == 0 && !(k == int(I::ExitDoor) && y == h - 1);
                uint8_t want = black ? 0 : picture_pixel(r.left + x, r.top + y);
                wrong += image[4 + y * w + x] != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // The capacity may exceed what is used: Ground fills 4 + 17 * 17 = 293 of its 296 bytes. The
    // spare bytes are not compared.
    EXPECT_EQ(zb::image_capacity_bytes(int(I::Ground)), 296u);
    EXPECT_EQ(zb::image_capacity_bytes(int(I::ExitDoor)), 364u);
    EXPECT_EQ(zb::image_capacity_bytes(int(I::Digit5)), 142u);
}

TEST(TileCapture, TheTopBandIsWipedAndTheRestOfThePictureStays) {
    Loaded t;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The third band's pass lines reach down to row 68 at x = 5, 21, ... 293.
            bool line = y >= 66 && y <= 68 && x >= 5 && x <= 293 && (x - 5) % 16 == 0;
            uint8_t want = y <= 65 || line ? 0 : picture_pixel(x, y);
            ASSERT_EQ(t.pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST(TileCapture, TheMarkerByteIsNotLookedAtAndAMissingPictureFails) {
    Loaded a(0xFD), b(0x00);
    for (int k = 1; k <= zb::AssetsState::kImages; ++k)
        EXPECT_EQ(a.g.assets.image_bank[k], b.g.assets.image_bank[k]);

    // No picture is written to this scratch folder, so the load finds no file.
    zbtest::LevelGame none;
    zbtest::ScratchCwd empty;
    EXPECT_THROW(zb::load_tile_images(none.g), zb::RunTimeFailure);
}

TEST(ImageBank, PutBankImageDrawsByExclusiveOrAndRefusesUnknownImages) {
    zbtest::LevelGame t;
    zb::put_bank_image(t.g, I::Boot, 100, 50);
    EXPECT_EQ(t.images_at(100, 50), (zbtest::Images{I::Boot}));
    // The same exclusive-or a second time restores the pixels that were under the image.
    zb::put_bank_image(t.g, I::Boot, 100, 50);
    EXPECT_TRUE(t.images_at(100, 50).empty());
    // Numbers just outside the bank, as a corrupted value would bring them.
    EXPECT_THROW(zb::put_bank_image(t.g, I(zb::AssetsState::kImages + 1), 0, 0),
                 zb::RunTimeFailure);
    EXPECT_THROW(zb::put_bank_image(t.g, I(0), 0, 0), zb::RunTimeFailure);
}

}  // namespace
