#include "game/levels/playfield_frame.h"

#include "game/assets/image_bank.h"

namespace zb {
namespace {

constexpr int kLastColumn = 18, kLastRow = 11;
constexpr int kWallImage = 18, kFloorImage = 1, kCeilingImage = 24, kCeilingTrimImage = 4;

void mark_solid(Game& g, int column, int row) {
    g.levels.tile_map.cell_kind[column][row] = CellKind::Solid;
}

}  // namespace

void draw_playfield_frame(Game& g) {
    for (int column = 0; column <= kLastColumn; ++column) {
        for (int row = 0; row <= kLastRow; ++row) {
            const float x = 16 * float(column), y = 16 * float(row);
            if (column == 0 || column == kLastColumn) {
                put_bank_image(g, kWallImage, x, y);
                mark_solid(g, column, row);
                continue;
            }
            if (row == kLastRow) {
                put_bank_image(g, kFloorImage, x, y);
                mark_solid(g, column, row);
            }
            if (row == 0) {
                put_bank_image(g, kCeilingImage, x, y);
                mark_solid(g, column, row);
                put_bank_image(g, kCeilingTrimImage, x, y);
            }
        }
    }
}

}  // namespace zb
