// A small playfield for looking at the art: images drawn by exclusive-or exactly as the
// game draws them, tiles by the game's own tile table.
#pragma once

#include <string>

#include "game/assets/image_bank.h"
#include "tools/art/picture_model.h"

namespace zb::art {

class Scene {
  public:
    // A field of `columns` x `rows` cells; the images reach one pixel further right and down.
    Scene(const ImageSet& images, int columns, int rows)
        : images_(images), canvas_(16 * columns + 1, 16 * rows + 1) {}

    void put(BankImage image, int x, int y) { put_xor(canvas_, images_[int(image)], x, y); }
    // What the level builder does for tile `code` on cell (column, row), with an overlay
    // digit '1'..'4' or 0: clears the cell's box and draws the tile's images.
    void tile(int code, int column, int row, int overlay = 0);
    // Every cell of the field gets tile `code`.
    void fill(int code);
    // The playfield frame as the game draws it before the first level (field of 19 x 12).
    void frame();
    // draw_score's digits of `value`, units digit at (x, y).
    void score(long value, int x, int y);

    const Image& canvas() const { return canvas_; }
    Image& canvas() { return canvas_; }

  private:
    const ImageSet& images_;
    Image canvas_;
};

// Copies `part` into `sheet` at (x, y), replacing what is there.
void paste(Image& sheet, const Image& part, int x, int y);

// Writes a canvas with a 256-entry palette as a PNG, every pixel `scale` x `scale`.
bool write_scene(const std::string& path, const Image& canvas, const uint32_t* palette, int scale,
                 std::string& error);

}  // namespace zb::art
