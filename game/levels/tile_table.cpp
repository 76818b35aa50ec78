#include "game/levels/tile_map.h"

namespace zb {

namespace {

using K = CellKind;
using X = CellExtra;
using E = TileEffect;

constexpr TileImage at(int image, int dy = 0) {
    return {image, dy};
}

// Indexed by tile code. Images are numbers of image_bank.
constexpr std::array<TileRow, kTileCodes> kTiles{{
    {"backdrop", {at(4)}, 1, K::Empty, X::NoExtra, E::None},
    {"ledge_a", {at(1)}, 1, K::Ledge, X::NoExtra, E::None},
    {"ledge_b", {at(2)}, 1, K::Ledge, X::NoExtra, E::None},
    {"ledge_c", {at(3)}, 1, K::Ledge, X::NoExtra, E::None},
    {"blank", {}, 0, K::Empty, X::NoExtra, E::None},
    {"scenery_a", {at(5)}, 1, K::Empty, X::NoExtra, E::None},
    {"scenery_b", {at(6)}, 1, K::Empty, X::NoExtra, E::None},
    {"ledge_d", {at(7)}, 1, K::Ledge, X::NoExtra, E::None},
    {"start", {at(4)}, 1, K::Empty, X::NoExtra, E::Start},
    {"scenery_c", {at(9)}, 1, K::Empty, X::NoExtra, E::None},
    {"scenery_d", {at(10)}, 1, K::Empty, X::NoExtra, E::None},
    {"drag_a", {at(11)}, 1, K::Drag, X::NoExtra, E::None},
    {"patroller_left", {at(12), at(11)}, 2, K::Drag, X::NoExtra, E::PatrollerLeft},
    {"patroller_right", {at(13), at(11)}, 2, K::Drag, X::NoExtra, E::PatrollerRight},
    {"drag_b", {at(14)}, 1, K::Drag, X::NoExtra, E::None},
    {"scenery_e", {at(15), at(4)}, 2, K::Empty, X::NoExtra, E::None},
    {"scenery_f", {at(18)}, 1, K::Empty, X::NoExtra, E::None},
    {"block_a", {at(19)}, 1, K::Solid, X::NoExtra, E::None},
    {"boot", {at(20), at(4)}, 2, K::Boot, X::NoExtra, E::NewBoot},
    {"raised_ledge_a", {at(23, -4), at(4)}, 2, K::Ledge, X::NoExtra, E::None},
    {"raised_ledge_b", {at(24, -4), at(4)}, 2, K::Ledge, X::NoExtra, E::None},
    {"raised_ledge_c", {at(25, -4), at(4)}, 2, K::Ledge, X::NoExtra, E::None},
    {"exit", {at(19), at(19, -16), at(4, -16)}, 3, K::Solid, X::NoExtra, E::Exit},
    {"scenery_g", {at(28), at(4)}, 2, K::Empty, X::NoExtra, E::None},
    {"scenery_h", {at(29), at(4)}, 2, K::Empty, X::NoExtra, E::None},
    {"deadly", {at(40)}, 1, K::Deadly, X::NoExtra, E::None},
    {"boot_in_drag", {at(11), at(20)}, 2, K::Boot, X::DragUnderBoot, E::NewBoot},
    {"block_b", {at(42)}, 1, K::Solid, X::NoExtra, E::None},
    {"scenery_i", {at(43)}, 1, K::Empty, X::NoExtra, E::None},
    {"twinkler", {at(44)}, 1, K::Solid, X::NoExtra, E::Twinkler},
    {"scenery_j", {at(45)}, 1, K::Empty, X::NoExtra, E::None},
    {"scenery_k", {at(46)}, 1, K::Empty, X::NoExtra, E::None},
    {"lift", {at(47), at(11)}, 2, K::Lift, X::NoExtra, E::None},
    {"block_c", {at(49), at(4)}, 2, K::Solid, X::NoExtra, E::None},
    {"boost", {at(4)}, 1, K::Empty, X::Boost, E::None},
    {"dimmer_a", {at(51)}, 1, K::Empty, X::NoExtra, E::Dimmer},
    {"dimmer_b", {at(52)}, 1, K::Empty, X::NoExtra, E::Dimmer},
    {"right_pusher", {at(53), at(4)}, 2, K::Solid, X::NoExtra, E::RightPusher},
    {"left_pusher", {at(55), at(4)}, 2, K::Solid, X::NoExtra, E::LeftPusher},
    {"scenery_l", {at(41)}, 1, K::Empty, X::NoExtra, E::None},
    {"scenery_m", {at(56)}, 1, K::Empty, X::NoExtra, E::None},
    {"bonus", {at(57), at(4)}, 2, K::Bonus, X::NoExtra, E::None},
}};

constexpr std::array<OverlayRow, 4> kOverlays{{
    {'1', {at(15)}, 1},
    {'2', {at(28)}, 1},
    {'3', {at(29)}, 1},
    {'4', {at(18), at(4)}, 2},
}};

}  // namespace

const TileRow* tile_row(int code) {
    if (code < 0 || code >= kTileCodes) return nullptr;
    return &kTiles[code];
}

const OverlayRow* overlay_row(int byte) {
    for (const OverlayRow& row : kOverlays) {
        if (row.byte == byte) return &row;
    }
    return nullptr;
}

std::span<const TileRow> tile_table() {
    return kTiles;
}
std::span<const OverlayRow> overlay_table() {
    return kOverlays;
}

}  // namespace zb
