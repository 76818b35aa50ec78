/*
 * Draws the border of 19 by 12 cells and resets the run's score, level numbers and fading colour.
 * The level builder rewrites only the interior map cells, so one drawing of the frame serves every
 * level of a run.
 */
#include "game/levels/playfield_frame.h"

#include "game/assets/image_bank.h"
#include "game/levels/tile_map.h"
#include "game/numeric.h"

namespace zb {
namespace {

void mark_solid(Game& g, int column, int row) {
    g.levels.tile_map.cell_kind[column][row] = CellKind::Solid;
}

}  // namespace

void draw_playfield_frame(Game& g) {
    for (int column = 0; column <= kFrameLastColumn; ++column) {
        for (int row = 0; row <= kFrameLastRow; ++row) {
            const float x = pixel_of(column), y = pixel_of(row);
            // The side columns own the corners: continue keeps ground and battlement images from
            // being drawn over the wall there.
            if (column == 0 || column == kFrameLastColumn) {
                put_bank_image(g, BankImage::Wall, x, y);
                mark_solid(g, column, row);
                continue;
            }
            if (row == kFrameLastRow) {
                put_bank_image(g, BankImage::Ground, x, y);
                mark_solid(g, column, row);
            }
            if (row == 0) {
                put_bank_image(g, BankImage::Battlement, x, y);
                mark_solid(g, column, row);
                put_bank_image(g, BankImage::Backdrop, x, y);
            }
        }
    }
}

void start_level_run(Game& g, const std::function<void()>& open_levels) {
    g.pf.clear_screen();
    g.pf.set_palette(0, 0);  // the menu's dark blue gives way to black
    open_levels();
    draw_playfield_frame(g);
    g.shell.score = 0;
    g.shell.shown_score = 0;
    g.shell.level_number = 0;
    // With both numbers at 0, the first build_level raises level_number to 1, sees a difference
    // and treats the level as new, not as a restart.
    g.shell.built_level_number = 0;
    g.shell.colour2_blue = ShellState::kColour2LitBlue;
    g.shell.colour2_green = ShellState::kColour2LitGreen;
}

}  // namespace zb
