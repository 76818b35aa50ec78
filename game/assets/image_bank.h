// The 57 images cut out of the picture file at start-up, and the one way to draw them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/game.h"

namespace zb {

// The images of the bank by number, named as the art sources name them.
enum class BankImage : uint8_t {
    Ground = 1,
    Plank = 2,
    Slab = 3,
    Backdrop = 4,
    BackWall = 5,
    Window = 6,
    Turf = 7,
    Stand = 8,
    Column = 9,
    Capital = 10,
    Net = 11,
    PatrollerLeft = 12,
    PatrollerRight = 13,
    Creepers = 14,
    SmallCloud = 15,
    StepLeft = 16,
    StepRight = 17,
    Wall = 18,
    StoneBlock = 19,
    Boot = 20,
    SparkleSmall = 21,
    SparkleBig = 22,
    Log = 23,
    Battlement = 24,
    Cloud = 25,
    ExitDoor = 26,
    ExitArch = 27,
    Flowers = 28,
    Vines = 29,
    Digit0 = 30,
    Digit1 = 31,
    Digit2 = 32,
    Digit3 = 33,
    Digit4 = 34,
    Digit5 = 35,
    Digit6 = 36,
    Digit7 = 37,
    Digit8 = 38,
    Digit9 = 39,
    Spikes = 40,
    Leaves = 41,
    Crate = 42,
    Trunk = 43,
    NightStone = 44,
    Fence = 45,
    IvyWall = 46,
    Lift = 47,
    Ride = 48,
    Boulder = 49,
    Twinkle = 50,
    Moon = 51,
    Storm = 52,
    PusherRight = 53,
    PusherFiring = 54,
    PusherLeft = 55,
    Flag = 56,
    Gem = 57,
};
static_assert(int(BankImage::Gem) == AssetsState::kImages, "the last image ends the bank");

// Image of digit d (0..9) of the score.
constexpr BankImage digit_image(int d) {
    return BankImage(int(BankImage::Digit0) + d);
}

// Corners of an image's rectangle in the picture, both inclusive.
struct ImageRect {
    int left, top, right, bottom;
};

// Rectangle of image k (1..57) in the picture.
ImageRect image_rect(int k);

// The colour-0 line drawn through image k's left edge column just before its capture, so
// that every image's left column is black and neighbours sharing that column keep theirs.
struct PassLine {
    int x, top, bottom;
};
PassLine pass_line(int k);

// Bytes reserved for image k: its capacity in 16-bit words, times two.
std::size_t image_capacity_bytes(int k);

// Loads "zbla.pix" onto the screen, captures the 57 images and wipes rows 0..65.
void load_tile_images(Game& g);

// put_image of image_bank[image] at (x, y), by exclusive-or.
void put_bank_image(Game& g, BankImage image, float x, float y);

}  // namespace zb
