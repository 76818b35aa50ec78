// The tile codes of a level cell and the overlay digits that may follow a cell: what each
// draws, which cell kind and extra it gives, and what else it does. The level builder walks
// these tables; nothing else reads tile codes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/assets/image_bank.h"
#include "game/game.h"

namespace zb {

constexpr int kTileCodes = 42;  // codes 0..41, stored as bytes 100..141
constexpr int kTileByteBase = 100;

// Interior of the playfield: every level build sets these cells.
constexpr int kFirstInteriorColumn = 1, kLastInteriorColumn = 17;
constexpr int kFirstInteriorRow = 1, kLastInteriorRow = 10;
constexpr int kLevelCells =
    (kLastInteriorColumn - kFirstInteriorColumn + 1) * (kLastInteriorRow - kFirstInteriorRow + 1);
// The playfield frame around it: columns 0 and kFrameLastColumn, rows 0 and kFrameLastRow.
constexpr int kFrameLastColumn = kLastInteriorColumn + 1, kFrameLastRow = kLastInteriorRow + 1;

// One image drawn at the cell's top-left pixel, moved up or down by dy.
struct TileImage {
    BankImage image;
    int dy;
};

enum class TileEffect : uint8_t {
    None,
    Start,           // player_x = x
    PatrollerLeft,   // new patrollers record, state 1
    PatrollerRight,  // new patrollers record, state 2
    NewBoot,
    Exit,      // the cell above turns Solid; exit_x, exit_y
    Twinkler,  // only while dim_mode = 1: a twinklers record and a random twinkle
    Dimmer,    // dim_mode = 1
    RightPusher,
    LeftPusher,
};

struct TileRow {
    const char* name;
    std::array<TileImage, 3> images;  // the first image_count are drawn, in this order
    int image_count;
    CellKind kind;
    CellExtra extra;
    TileEffect effect;
};

struct OverlayRow {
    uint8_t byte;  // the digit '1'..'4'
    std::array<TileImage, 2> images;
    int image_count;
};

// Row of tile code 0..41; nullptr for any other code, which leaves the cell empty.
const TileRow* tile_row(int code);

// Row of an overlay byte; nullptr when the byte is no overlay digit.
const OverlayRow* overlay_row(int byte);

// Whole tables, for tools that list or check tile codes (the editor's tile bar).
std::span<const TileRow> tile_table();
std::span<const OverlayRow> overlay_table();

}  // namespace zb
