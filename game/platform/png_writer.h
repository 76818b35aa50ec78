// Writes a picture of palette indices as an RGB PNG file. Used by screenshots and the tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zb {

// `pixels` holds width * height palette indices, rows top first; `palette` 256 entries of
// r + 256 g + 65536 b in 6-bit levels. `scale` repeats every pixel scale x scale times.
// Returns false (with errno-style cause in `error`) when the file cannot be written. With a
// `transparent` index (0..255) the file has an alpha channel and that index is see-through.
bool write_png(const std::string& path, std::span<const uint8_t> pixels, int width, int height,
               std::span<const uint32_t> palette, int scale, std::string* error = nullptr,
               int transparent = -1);

// A 6-bit palette level as an 8-bit colour channel (0 -> 0, 63 -> 255).
constexpr uint8_t level_to_8bit(uint32_t level) {
    return static_cast<uint8_t>((level * 255 + 31) / 63);
}

}  // namespace zb
