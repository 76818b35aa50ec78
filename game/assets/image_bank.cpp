/*
 * Works out from an image's number where it sits in the picture and how large its buffer is, and
 * uses both to fill the bank at start-up. load_tile_images must run before put_bank_image, since
 * the bank's buffers are empty until then. The public functions that take an image number fail on
 * one outside 1..57 before a table is indexed.
 */
#include "game/assets/image_bank.h"

#include <string>

#include "game/file_names.h"
#include "game/platform/failure.h"

namespace zb {

namespace {

constexpr std::size_t kTileWords = 148;      // 17 x 17
constexpr std::size_t kTallExitWords = 182;  // the exit door, 17 x 21
constexpr std::size_t kDigitWords = 71;      // the digits, 6 x 11

// The picture holds the images in number order, in three rows of 19 on a 16-pixel pitch.
constexpr int kImagesPerRow = 19;
struct PictureRow {
    int image_top, pass_top, pass_bottom;
};
constexpr PictureRow kPictureRows[] = {{5, 5, 22}, {26, 23, 45}, {47, 41, 68}};

bool is_digit_image(int k) {
    return k >= int(BankImage::Digit0) && k <= int(BankImage::Digit9);
}

void check_image_number(int k) {
    if (k < 1 || k > AssetsState::kImages) fail("no image " + std::to_string(k));
}

const PictureRow& row_of(int k) {
    return kPictureRows[(k - 1) / kImagesPerRow];
}

// Image 20 is the first of the second row: (20 - 1) % 19 = 0 gives x 5, while row_of gets 19 / 19
// = 1.
int left_of(int k) {
    return 5 + 16 * ((k - 1) % kImagesPerRow);
}

}  // namespace

PassLine pass_line(int k) {
    check_image_number(k);
    return {left_of(k), row_of(k).pass_top, row_of(k).pass_bottom};
}

ImageRect image_rect(int k) {
    check_image_number(k);
    const int left = left_of(k), top = row_of(k).image_top;
    if (is_digit_image(k)) return {left, top, left + 5, top + 10};
    if (k == int(BankImage::ExitDoor)) return {left, top, left + 16, top + 20};
    return {left, top, left + 16, top + 16};
}

std::size_t image_capacity_bytes(int k) {
    check_image_number(k);
    if (k == int(BankImage::ExitDoor)) return 2 * kTallExitWords;
    if (is_digit_image(k)) return 2 * kDigitWords;
    return 2 * kTileWords;
}

void load_tile_images(Game& g) {
    g.pf.load_picture(kPictureFile);
    // Number order matters. Image 1 covers x 5..21 and image 2 starts at x 21, so image 2's black
    // line must wait until image 1 is captured. The third row's lines start at y 41, inside the
    // second row's images, which are captured by then.
    for (int k = 1; k <= AssetsState::kImages; ++k) {
        PassLine line = pass_line(k);
        g.pf.draw_line(line.x, line.top, line.x, line.bottom, 0);
        ImageRect r = image_rect(k);
        auto& image = g.assets.image_bank[k];
        image.assign(image_capacity_bytes(k), 0);
        g.pf.capture_image(r.left, r.top, r.right, r.bottom, image);
    }
    g.pf.fill_box(0, 0, 319, 65, 0);
}

void put_bank_image(Game& g, BankImage image, float x, float y) {
    const int k = int(image);
    check_image_number(k);
    g.pf.put_image(x, y, g.assets.image_bank[k]);
}

}  // namespace zb
