// The game's three number conversions. Game numbers are single precision; nothing else
// turns them into integers.
#pragma once

#include <cmath>
#include <cstdint>

namespace zb {

// A value used as a pixel coordinate, index, colour or image number: nearest, halves to even
// (10.5 -> 10, 11.5 -> 12). lrint honours the default round-to-nearest-even mode.
inline long to_whole(float v) {
    return std::lrint(v);
}

// INT: rounds down.
inline float int_floor(float v) {
    return std::floor(v);
}

// The side of a TileMap cell in pixels: cell (column, row) has its top-left pixel at
// (kCellSize column, kCellSize row).
inline constexpr int kCellSize = 16;

// A pixel coordinate to a TileMap column or row: division by 16 truncated toward zero.
inline int cell_of(float pixel) {
    return static_cast<int>(std::trunc(pixel / float(kCellSize)));
}

// The way back: the first pixel column or row of a TileMap column or row.
inline float pixel_of(int cell) {
    return float(kCellSize) * float(cell);
}

}  // namespace zb
