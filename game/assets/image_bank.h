// The 57 images cut out of the picture file at start-up, and the one way to draw them.
#pragma once

#include <cstddef>

#include "game/game.h"

namespace zb {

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
void put_bank_image(Game& g, int image, float x, float y);

}  // namespace zb
