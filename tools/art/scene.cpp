/*
 * Composes playfields on an indexed canvas and hands them to the PNG writer. Tiles first clear
 * their cell and then add their images by exclusive-or, while the frame and the score are put on
 * without clearing, so the order of calls decides what mixes. paste() overwrites instead, for
 * laying finished canvases side by side.
 */
#include "tools/art/scene.h"

#include <span>

#include "game/levels/tile_map.h"
#include "game/platform/png_writer.h"

namespace zb::art {

void Scene::tile(int code, int column, int row, int overlay) {
    int x = 16 * column, y = 16 * row;
    // The level builder clears a cell's box (one pixel right of and below its corner) first.
    for (int j = y + 1; j <= y + 16; ++j)
        for (int i = x + 1; i <= x + 16; ++i)
            if (canvas_.contains(i, j)) canvas_.at(i, j) = 0;
    // A code without a table row leaves the cell black, apart from any overlay.
    if (const TileRow* t = tile_row(code)) {
        for (int i = 0; i < t->image_count; ++i) put(t->images[i].image, x, y + t->images[i].dy);
    }
    if (const OverlayRow* o = overlay ? overlay_row(overlay) : nullptr) {
        for (int i = 0; i < o->image_count; ++i) put(o->images[i].image, x, y + o->images[i].dy);
    }
}

void Scene::fill(int code) {
    // The canvas is one pixel larger than its cells. Three columns make it 49 wide, and c = 3
    // stops because 16 * 3 + 1 is not below 49.
    for (int c = 0; 16 * c + 1 < canvas_.width; ++c) {
        for (int r = 0; 16 * r + 1 < canvas_.height; ++r) tile(code, c, r);
    }
}

void Scene::frame() {
    for (int column = 0; column <= kFrameLastColumn; ++column) {
        for (int row = 0; row <= kFrameLastRow; ++row) {
            int x = 16 * column, y = 16 * row;
            if (column == 0 || column == kFrameLastColumn) {
                put(BankImage::Wall, x, y);
                // The side columns hold Wall alone, corners included; a second image there would
                // mix with it.
                continue;
            }
            if (row == kFrameLastRow) put(BankImage::Ground, x, y);
            if (row == 0) {
                put(BankImage::Battlement, x, y);
                put(BankImage::Backdrop, x, y);
            }
        }
    }
}

void Scene::score(long value, int x, int y) {
    // Units come first: 15327 puts 7 at x, 2 at x - 7 and 1 at x - 28. A value of 0 draws nothing.
    for (int k = 0; value != 0; ++k, value /= 10) put(digit_image(int(value % 10)), x - 7 * k, y);
}

void paste(Image& sheet, const Image& part, int x, int y) {
    for (int j = 0; j < part.height; ++j) {
        for (int i = 0; i < part.width; ++i) {
            if (sheet.contains(x + i, y + j)) sheet.at(x + i, y + j) = part.at(i, j);
        }
    }
}

bool write_scene(const std::string& path, const Image& canvas, const uint32_t* palette, int scale,
                 std::string& error) {
    return write_png(path, canvas.pixels, canvas.width, canvas.height,
                     std::span<const uint32_t>(palette, 256), scale, &error);
}

}  // namespace zb::art
