/*
 * Replaces the stone at the exit's two cells with an arch and a door, and marks the lower cell as
 * OpenExit.
 */
#include "game/assets/image_bank.h"
#include "game/numeric.h"
#include "game/play/level_objects.h"
#include "game/play/probes.h"

namespace zb {

void open_exit(Game& g) {
    LevelsState& lv = g.levels;
    put_bank_image(g, BankImage::StoneBlock, lv.exit_x, lv.exit_y);
    put_bank_image(g, BankImage::StoneBlock, lv.exit_x, lv.exit_y - kCellSize);
    put_bank_image(g, BankImage::ExitArch, lv.exit_x, lv.exit_y - kCellSize);
    put_bank_image(g, BankImage::ExitDoor, lv.exit_x, lv.exit_y - 4);
    // run_play_frame compares the figure's position with the exit's only while boots_left has this
    // value.
    lv.boots_left = LevelsState::kExitOpen;
    // The cell above stays Solid.
    cell_kind(g, cell_of(lv.exit_x), cell_of(lv.exit_y)) = CellKind::OpenExit;
}

}  // namespace zb
