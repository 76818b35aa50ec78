#include "game/assets/image_bank.h"

#include <string>

#include "game/file_names.h"
#include "game/platform/failure.h"

namespace zb {

namespace {

constexpr std::size_t kTileWords = 148;      // 17 x 17
constexpr std::size_t kTallExitWords = 182;  // image 26, 17 x 21
constexpr std::size_t kDigitWords = 71;      // images 30..39, 6 x 11

bool is_digit_image(int k) {
    return k >= 30 && k <= 39;
}

void check_image_number(int k) {
    if (k < 1 || k > AssetsState::kImages) fail("no image " + std::to_string(k));
}

}  // namespace

PassLine pass_line(int k) {
    check_image_number(k);
    if (k <= 19) return {16 * k - 11, 5, 22};
    if (k <= 38) return {16 * k - 315, 23, 45};
    return {16 * k - 619, 41, 68};
}

ImageRect image_rect(int k) {
    check_image_number(k);
    if (k <= 19) {
        int left = 5 + 16 * (k - 1);
        return {left, 5, left + 16, 21};
    }
    if (k == 26) return {101, 26, 117, 46};
    if (k <= 29) {
        int left = 5 + 16 * (k - 20);
        return {left, 26, left + 16, 42};
    }
    if (k <= 38) {
        int left = 5 + 16 * (k - 20);
        return {left, 26, left + 5, 36};
    }
    if (k == 39) return {5, 47, 10, 57};
    int left = 5 + 16 * (k - 39);
    return {left, 47, left + 16, 63};
}

std::size_t image_capacity_bytes(int k) {
    check_image_number(k);
    if (k == 26) return 2 * kTallExitWords;
    if (is_digit_image(k)) return 2 * kDigitWords;
    return 2 * kTileWords;
}

void load_tile_images(Game& g) {
    g.pf.load_picture(kPictureFile);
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

void put_bank_image(Game& g, int image, float x, float y) {
    check_image_number(image);
    g.pf.put_image(x, y, g.assets.image_bank[image]);
}

}  // namespace zb
