// The picture as the game sees it: a 320 x 200 screen of palette indices, cut into the 57
// images the way the game cuts it, and a canvas on which images are combined by
// exclusive-or as the game draws them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace zb::art {

constexpr int kPictureWidth = 320, kPictureHeight = 200;
constexpr int kPictureBytes = kPictureWidth * kPictureHeight;

// A rectangle of palette indices, rows top first.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, 0) {}
    uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    uint8_t& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Images 1..AssetsState::kImages (index 0 unused).
using ImageSet = std::array<Image, AssetsState::kImages + 1>;

// Width and height of image k.
int image_width(int k);
int image_height(int k);

// Cuts the images out of a picture as the game does: before each capture a colour-0 line
// through the image's left column, and the capture of its rectangle.
ImageSet capture_images(std::vector<uint8_t> picture);

// The picture file: 7-byte header (0xFD, segment 0xA000, offset 0, length) and the screen.
std::string picture_file(const std::vector<uint8_t>& picture);

// The screen bytes of a picture file that addresses the whole screen; false otherwise.
bool read_picture_file(std::string_view file, std::vector<uint8_t>& picture, std::string& error);

// Draws `image` at (x, y) by exclusive-or; pixels outside the canvas are dropped.
void put_xor(Image& canvas, const Image& image, int x, int y);

}  // namespace zb::art
