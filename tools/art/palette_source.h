// The game's palette: a GIMP palette (the ordinary palette format of pixel-art tools) as
// source, and the palette file the game reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zb::art {

// One palette entry in the game's 6-bit levels (0..63).
struct Rgb6 {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb6&) const = default;
};

// Entries in file order: entry 0 first.
using PaletteSource = std::vector<Rgb6>;

constexpr int kFileEntries = 252;  // the palette file holds entries 1..252

// The colour the game fades in dimmed levels starts at this value; its play variables
// assume it.
constexpr int kFadeEntry = 2;
constexpr Rgb6 kFadeStart{0, 34, 55};

// An 8-bit channel of a GIMP palette as the nearest 6-bit level.
constexpr int level_from_8bit(int v) {
    return (v * 63 + 127) / 255;
}

// Parses a GIMP palette. It must hold entries 0..252 at least; entries after 252 must repeat
// entry 252 (the game shows 253..255 in its colour); entry 2 must be kFadeStart.
// Returns false with "where:line: what" in `error`.
bool parse_gimp_palette(std::string_view text, const std::string& where, PaletteSource& out,
                        std::string& error);

// The palette file: one line of entries 1..252, each level stored as the character of code
// level + 100, then CR LF.
std::string palette_file(const PaletteSource& palette);

// The palette as the game has it after loading the palette file, as r + 256 g + 65536 b:
// entry 0 `entry0`, 1..252 from the file, 253..255 like 252. Returns false on a malformed
// file (short line, level out of range).
bool read_palette_file(std::string_view file, uint32_t entry0, std::array<uint32_t, 256>& out,
                       std::string& error);

constexpr uint32_t packed(const Rgb6& c) {
    return uint32_t(c.r) + 256u * uint32_t(c.g) + 65536u * uint32_t(c.b);
}

}  // namespace zb::art
