// write_png in the page: the browser's own PNG encoder, the file written into the page's file
// system where the native one would be, and shown on the page.
#include <emscripten.h>

#include <vector>

#include "game/platform/png_writer.h"

// The pointer arrives as an offset into the module's memory, which indexes HEAPU8 directly because
// the elements are bytes. slice copies width * height * 4 bytes, so the encoder's array does not
// depend on the caller's vector, which is freed after the call.
EM_JS(int, zb_web_write_png, (const char* path, const uint8_t* rgba, int width, int height), {
    return Module.zabrik.writePng(UTF8ToString(path), HEAPU8.slice(rgba, rgba + width * height * 4),
                                  width, height);
});

namespace zb {

bool write_png(const std::string& path, std::span<const uint8_t> pixels, int width, int height,
               std::span<const uint32_t> palette, int scale, std::string* error, int transparent) {
    // An index can be any byte, so the palette needs all 256 entries; pixels may be longer than
    // the picture but not shorter.
    if (width <= 0 || height <= 0 || scale <= 0 || palette.size() < 256 ||
        pixels.size() < std::size_t(width) * height) {
        if (error) *error = path + ": bad picture";
        return false;
    }
    const int out_w = width * scale, out_h = height * scale;
    std::vector<uint8_t> rgba(std::size_t(out_w) * out_h * 4);
    for (int y = 0; y < out_h; ++y) {
        for (int x = 0; x < out_w; ++x) {
            // Integer division repeats each source pixel scale times both ways: at scale 2 and
            // width 320, output (5, 3) reads pixel 1 * 320 + 2 = 322.
            const uint8_t index = pixels[std::size_t(y / scale) * width + x / scale];
            const uint32_t c = palette[index];
            uint8_t* out = &rgba[(std::size_t(y) * out_w + x) * 4];
            out[0] = level_to_8bit(c & 0xFF);
            out[1] = level_to_8bit((c >> 8) & 0xFF);
            out[2] = level_to_8bit((c >> 16) & 0xFF);
            // A transparent value outside 0 to 255 matches no index and leaves the picture opaque.
            out[3] = index == transparent ? 0 : 255;
        }
    }
    if (zb_web_write_png(path.c_str(), rgba.data(), out_w, out_h) != 0) {
        if (error) *error = path + ": cannot write the picture";
        return false;
    }
    return true;
}

}  // namespace zb
