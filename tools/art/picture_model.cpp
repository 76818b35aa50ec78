/*
 * Cuts a 320 x 200 picture into the numbered images, wraps the screen in its file header or checks
 * and strips that header, and combines images by exclusive-or. The renderer reads the file,
 * captures an ImageSet from the bytes and hands it to Scene, whose drawing goes through put_xor.
 */
#include "tools/art/picture_model.h"

#include "game/assets/image_bank.h"

namespace zb::art {

namespace {

void put16(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

int get16(std::string_view s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

}  // namespace

// The rectangle's edges are inclusive, hence the + 1.
int image_width(int k) {
    ImageRect r = image_rect(k);
    return r.right - r.left + 1;
}

int image_height(int k) {
    ImageRect r = image_rect(k);
    return r.bottom - r.top + 1;
}

// The picture is taken by value, so the colour-0 lines go into a copy. They build up from image to
// image, and a rectangle that crosses an earlier line captures zeros there.
ImageSet capture_images(std::vector<uint8_t> picture) {
    ImageSet images;
    for (int k = 1; k <= AssetsState::kImages; ++k) {
        PassLine line = pass_line(k);
        for (int y = line.top; y <= line.bottom; ++y) picture[y * kPictureWidth + line.x] = 0;
        ImageRect r = image_rect(k);
        Image image(r.right - r.left + 1, r.bottom - r.top + 1);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                image.at(x, y) = picture[(r.top + y) * kPictureWidth + r.left + x];
            }
        }
        images[k] = std::move(image);
    }
    return images;
}

std::string picture_file(const std::vector<uint8_t>& picture) {
    std::string file;
    file.push_back(static_cast<char>(0xFD));
    // Words go low byte first: 0xA000 is stored as 00 A0.
    put16(file, 0xA000);
    put16(file, 0);
    put16(file, kPictureBytes);
    file.append(picture.begin(), picture.end());
    return file;
}

bool read_picture_file(std::string_view file, std::vector<uint8_t>& picture, std::string& error) {
    if (file.size() < 7) {
        error = "picture file shorter than its header";
        return false;
    }
    if (get16(file, 1) != 0xA000 || get16(file, 3) != 0 || get16(file, 5) != kPictureBytes ||
        file.size() != 7u + kPictureBytes) {
        error = "picture file does not hold exactly one screen at segment 0xA000, offset 0";
        return false;
    }
    picture.assign(file.begin() + 7, file.end());
    return true;
}

void put_xor(Image& canvas, const Image& image, int x, int y) {
    for (int j = 0; j < image.height; ++j) {
        for (int i = 0; i < image.width; ++i) {
            // Index 0 leaves the canvas as it is, and drawing the same image twice at one place
            // restores what was there.
            if (canvas.contains(x + i, y + j)) canvas.at(x + i, y + j) ^= image.at(i, j);
        }
    }
}

}  // namespace zb::art
