/*
 * Holds the constant tables that give a level byte its meaning, and the lookups the level builder
 * uses on them. A tile's code is its row's position, so inserting, removing or moving a row
 * changes what existing level files show: byte 122 is code 22, the exit. Images are combined by
 * exclusive-or, so a second backdrop on the same spot cancels the first. The exit relies on this:
 * its last image, 16 pixels up, removes the backdrop of a plain cell above and leaves the stone
 * block there.
 */
#include "game/levels/tile_map.h"

namespace zb {

namespace {

using K = CellKind;
using X = CellExtra;
using E = TileEffect;
using I = BankImage;

// Keeps the rows short. Each row's image_count must match the images it lists: a higher count
// would reach a zero-filled entry, and drawing image 0 is a run-time failure, while a lower one
// leaves images out.
constexpr TileImage at(BankImage image, int dy = 0) {
    return {image, dy};
}

// Indexed by tile code.
constexpr std::array<TileRow, kTileCodes> kTiles{{
    {"backdrop", {at(I::Backdrop)}, 1, K::Empty, X::NoExtra, E::None},
    {"ledge_a", {at(I::Ground)}, 1, K::Ledge, X::NoExtra, E::None},
    {"ledge_b", {at(I::Plank)}, 1, K::Ledge, X::NoExtra, E::None},
    {"ledge_c", {at(I::Slab)}, 1, K::Ledge, X::NoExtra, E::None},
    {"blank", {}, 0, K::Empty, X::NoExtra, E::None},
    {"scenery_a", {at(I::BackWall)}, 1, K::Empty, X::NoExtra, E::None},
    {"scenery_b", {at(I::Window)}, 1, K::Empty, X::NoExtra, E::None},
    {"ledge_d", {at(I::Turf)}, 1, K::Ledge, X::NoExtra, E::None},
    {"start", {at(I::Backdrop)}, 1, K::Empty, X::NoExtra, E::Start},
    {"scenery_c", {at(I::Column)}, 1, K::Empty, X::NoExtra, E::None},
    {"scenery_d", {at(I::Capital)}, 1, K::Empty, X::NoExtra, E::None},
    {"drag_a", {at(I::Net)}, 1, K::Drag, X::NoExtra, E::None},
    {"patroller_left",
     {at(I::PatrollerLeft), at(I::Net)},
     2,
     K::Drag,
     X::NoExtra,
     E::PatrollerLeft},
    {"patroller_right",
     {at(I::PatrollerRight), at(I::Net)},
     2,
     K::Drag,
     X::NoExtra,
     E::PatrollerRight},
    {"drag_b", {at(I::Creepers)}, 1, K::Drag, X::NoExtra, E::None},
    {"scenery_e", {at(I::SmallCloud), at(I::Backdrop)}, 2, K::Empty, X::NoExtra, E::None},
    {"scenery_f", {at(I::Wall)}, 1, K::Empty, X::NoExtra, E::None},
    {"block_a", {at(I::StoneBlock)}, 1, K::Solid, X::NoExtra, E::None},
    {"boot", {at(I::Boot), at(I::Backdrop)}, 2, K::Boot, X::NoExtra, E::NewBoot},
    {"raised_ledge_a", {at(I::Log, -4), at(I::Backdrop)}, 2, K::Ledge, X::NoExtra, E::None},
    {"raised_ledge_b", {at(I::Battlement, -4), at(I::Backdrop)}, 2, K::Ledge, X::NoExtra, E::None},
    {"raised_ledge_c", {at(I::Cloud, -4), at(I::Backdrop)}, 2, K::Ledge, X::NoExtra, E::None},
    {"exit",
     {at(I::StoneBlock), at(I::StoneBlock, -16), at(I::Backdrop, -16)},
     3,
     K::Solid,
     X::NoExtra,
     E::Exit},
    {"scenery_g", {at(I::Flowers), at(I::Backdrop)}, 2, K::Empty, X::NoExtra, E::None},
    {"scenery_h", {at(I::Vines), at(I::Backdrop)}, 2, K::Empty, X::NoExtra, E::None},
    {"deadly", {at(I::Spikes)}, 1, K::Deadly, X::NoExtra, E::None},
    {"boot_in_drag", {at(I::Net), at(I::Boot)}, 2, K::Boot, X::DragUnderBoot, E::NewBoot},
    {"block_b", {at(I::Crate)}, 1, K::Solid, X::NoExtra, E::None},
    {"scenery_i", {at(I::Trunk)}, 1, K::Empty, X::NoExtra, E::None},
    {"twinkler", {at(I::NightStone)}, 1, K::Solid, X::NoExtra, E::Twinkler},
    {"scenery_j", {at(I::Fence)}, 1, K::Empty, X::NoExtra, E::None},
    {"scenery_k", {at(I::IvyWall)}, 1, K::Empty, X::NoExtra, E::None},
    {"lift", {at(I::Lift), at(I::Net)}, 2, K::Lift, X::NoExtra, E::None},
    {"block_c", {at(I::Boulder), at(I::Backdrop)}, 2, K::Solid, X::NoExtra, E::None},
    {"boost", {at(I::Backdrop)}, 1, K::Empty, X::Boost, E::None},
    {"dimmer_a", {at(I::Moon)}, 1, K::Empty, X::NoExtra, E::Dimmer},
    {"dimmer_b", {at(I::Storm)}, 1, K::Empty, X::NoExtra, E::Dimmer},
    {"right_pusher",
     {at(I::PusherRight), at(I::Backdrop)},
     2,
     K::Solid,
     X::NoExtra,
     E::RightPusher},
    {"left_pusher", {at(I::PusherLeft), at(I::Backdrop)}, 2, K::Solid, X::NoExtra, E::LeftPusher},
    {"scenery_l", {at(I::Leaves)}, 1, K::Empty, X::NoExtra, E::None},
    {"scenery_m", {at(I::Flag)}, 1, K::Empty, X::NoExtra, E::None},
    {"bonus", {at(I::Gem), at(I::Backdrop)}, 2, K::Bonus, X::NoExtra, E::None},
}};

// Overlays add images only; the cell keeps the kind, extra and effect of its tile. Their bytes, 49
// to 52, lie below the first tile byte, 100, so they cannot be mistaken for a tile. Over a
// backdrop cell, '4' cancels the backdrop and leaves the wall image, while '1' gives the same
// picture as scenery_e.
constexpr std::array<OverlayRow, 4> kOverlays{{
    {'1', {at(I::SmallCloud)}, 1},
    {'2', {at(I::Flowers)}, 1},
    {'3', {at(I::Vines)}, 1},
    {'4', {at(I::Wall), at(I::Backdrop)}, 2},
}};

}  // namespace

// The range test comes before the indexing because codes can be negative: a blank, byte 32,
// becomes -68 and yields nullptr. The pointer refers to a constant table, so it stays valid for
// the whole run.
const TileRow* tile_row(int code) {
    if (code < 0 || code >= kTileCodes) return nullptr;
    return &kTiles[code];
}

// Takes the raw byte, not a code with kTileByteBase subtracted.
const OverlayRow* overlay_row(int byte) {
    for (const OverlayRow& row : kOverlays) {
        if (row.byte == byte) return &row;
    }
    return nullptr;
}

// A view of the table itself, not a copy; an index into it is the tile code.
std::span<const TileRow> tile_table() {
    return kTiles;
}
std::span<const OverlayRow> overlay_table() {
    return kOverlays;
}

}  // namespace zb
