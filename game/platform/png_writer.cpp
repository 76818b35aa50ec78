/*
 * Checks the picture, opens the file, then turns each row of palette indices into one enlarged row
 * of colour bytes and hands it to libpng. One row buffer serves the whole picture, so memory does
 * not grow with its height. Failures return false through one helper, which puts the path before
 * the reason.
 */
#include "game/platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zb {

bool write_png(const std::string& path, std::span<const uint8_t> pixels, int width, int height,
               std::span<const uint32_t> palette, int scale, std::string* error, int transparent) {
    auto set_error = [&](const std::string& what) {
        if (error) *error = path + ": " + what;
        return false;
    };
    // With 256 entries guaranteed, no index byte can reach past the palette, so the loop below
    // needs no check.
    if (width <= 0 || height <= 0 || scale <= 0 || palette.size() < 256 ||
        pixels.size() < std::size_t(width) * height)
        return set_error("bad picture");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return set_error(std::strerror(errno));

    // Made before the setjmp: libpng's error return jumps past any destructor after it.
    const int out_w = width * scale, out_h = height * scale;
    const int channels = transparent >= 0 ? 4 : 3;
    std::vector<png_byte> row(std::size_t(out_w) * channels);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp gives 0 at first; a libpng error in any later call comes back here with a nonzero
    // value, so this one branch cleans up for them all.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return set_error("cannot encode PNG");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, out_w, out_h, 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < out_w; ++x) {
            // At scale 3, output columns 0 to 2 read pixel 0 and columns 3 to 5 pixel 1.
            const uint8_t index = pixels[std::size_t(y) * width + x / scale];
            const uint32_t c = palette[index];
            png_byte* out = &row[std::size_t(x) * channels];
            out[0] = level_to_8bit(c & 0xFF);
            out[1] = level_to_8bit((c >> 8) & 0xFF);
            out[2] = level_to_8bit((c >> 16) & 0xFF);
            if (channels == 4) out[3] = index == transparent ? 0 : 255;
        }
        for (int r = 0; r < scale; ++r) png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show only here.
    if (std::fclose(file) != 0) return set_error(std::strerror(errno));
    return true;
}

}  // namespace zb
