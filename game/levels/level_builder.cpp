/*
 * Turns one level line into a playable level: picture, cell map, object lists and starting values.
 * build_level takes a fresh line, or keeps the one already held for a restart; build_cell then
 * decodes each interior cell through the tile and overlay tables, with read_pos as the shared
 * reading position. The play variables follow the cells because they need the boot count those
 * produce. The frame's map cells are not set up here and must already be Solid.
 */
#include "game/levels/level_builder.h"

#include "game/assets/image_bank.h"
#include "game/assets/player_figure.h"
#include "game/levels/level_file.h"
#include "game/levels/object_lists.h"
#include "game/levels/score_display.h"
#include "game/levels/tile_map.h"
#include "game/numeric.h"

namespace zb {

namespace {

constexpr float kEntryY = 176;  // the figure enters from the floor row of the frame
constexpr float kEntryRiseSpeed = 7;

// An image moved up by a negative dy reaches into the cell above. That cell has already been
// blanked and built, so the image is not wiped again.
void draw_images(Game& g, std::span<const TileImage> images, float x, float y) {
    for (const TileImage& image : images) put_bank_image(g, image.image, x, y + image.dy);
}

void apply_effect(Game& g, TileEffect effect, int column, int row, float x, float y) {
    LevelsState& lv = g.levels;
    switch (effect) {
        case TileEffect::None:
            break;
        case TileEffect::Start:
            g.shell.player_x = x;
            break;
        case TileEffect::PatrollerLeft:
        case TileEffect::PatrollerRight: {
            // The count goes up before the record is filled, so the slot may hold a previous
            // level's values until the whole record is assigned below. A 51st patroller ends in
            // fail.
            Patroller& p = append_record(lv.patrollers, lv.patroller_count, "patrollers");
            p = {effect == TileEffect::PatrollerLeft ? PatrollerState::FacingLeft
                                                     : PatrollerState::FacingRight,
                 x, y};
            break;
        }
        case TileEffect::NewBoot:
            append_record(lv.boots, lv.boot_count, "boots") = {x, y};
            break;
        case TileEffect::Exit:
            // Rows are built from top to bottom, so the cell above is finished and this Solid is
            // not reset by its build_cell. For an exit in row 1 the cell above is row 0 of the
            // frame.
            lv.tile_map.cell_kind[column][row - 1] = CellKind::Solid;
            lv.exit_x = x;
            lv.exit_y = y;
            break;
        case TileEffect::Twinkler:
            // Twinklers count only once a dimmer has been read, in reading order.
            if (lv.dim_mode == 1) {
                append_record(lv.twinklers, lv.twinkler_count, "twinklers") = {x, y};
                // An even chance decides whether the twinkle shows at first: 0.7 gives 1.4,
                // rounded down to 1, and draws; 0.3 gives 0 and does not. The record is kept
                // either way.
                if (int_floor(2 * g.pf.random_unit()) == 1)
                    put_bank_image(g, BankImage::Twinkle, x, y);
            }
            break;
        case TileEffect::Dimmer:
            lv.dim_mode = 1;
            break;
        case TileEffect::RightPusher:
            append_record(lv.right_pushers, lv.right_pusher_count, "right pushers") = {x, y, 0};
            break;
        case TileEffect::LeftPusher:
            append_record(lv.left_pushers, lv.left_pusher_count, "left pushers") = {x, y, 0};
            break;
    }
}

void build_cell(Game& g, int column, int row) {
    LevelsState& lv = g.levels;
    float x = pixel_of(column), y = pixel_of(row);
    // One pixel in from the corner: the frame images own pixel column and row 16.
    g.pf.fill_box(x + 1, y + 1, x + kCellSize, y + kCellSize, 0);
    lv.tile_map.cell_kind[column][row] = CellKind::Empty;
    lv.tile_map.cell_extra[column][row] = CellExtra::NoExtra;

    // read_pos names the last byte used, so it moves on before the read; from 0 the first cell
    // reads position 1.
    lv.read_pos += 1;
    if (const TileRow* tile = tile_row(level_byte(g, lv.read_pos) - kTileByteBase)) {
        draw_images(g, std::span(tile->images).first(tile->image_count), x, y);
        lv.tile_map.cell_kind[column][row] = tile->kind;
        lv.tile_map.cell_extra[column][row] = tile->extra;
        apply_effect(g, tile->effect, column, row, x, y);
    }

    // Looks one byte ahead and uses it up only if it is an overlay digit. With bytes 103, '2', 100
    // the first cell takes positions 1 and 2 and the next starts at 3. After the last cell this
    // look-ahead lands on the blanks that read_level_line appends.
    if (const OverlayRow* overlay = overlay_row(level_byte(g, lv.read_pos + 1))) {
        draw_images(g, std::span(overlay->images).first(overlay->image_count), x, y);
        lv.read_pos += 1;
    }
}

void set_play_variables(Game& g) {
    PlayState& p = g.play;
    p.restart_requested = 0;
    p.rise_speed = kEntryRiseSpeed;
    p.fall_speed = 0;
    p.walk_speed = 0;
    g.shell.figure_frame = kStandingFrame;
    g.levels.boots_left = g.levels.boot_count;
    p.sparkle_phase = PlayState::kNoSparkle;
    g.shell.player_y = kEntryY;
    p.lift_state = PlayState::kNoLift;
    p.recoil_dir = 0;
    p.steer_lock = 1;
}

}  // namespace

void build_level_cells(Game& g) {
    LevelsState& lv = g.levels;
    // Zero counts are enough to empty the lists, as append_record refills them from record 1. On a
    // restart, read_pos at 0 makes the same level_line decode again.
    lv.read_pos = 0;
    lv.boot_count = 0;
    lv.patroller_count = 0;
    lv.twinkler_count = 0;
    lv.dim_mode = 0;
    lv.right_pusher_count = 0;
    lv.left_pusher_count = 0;
    // The line stores whole columns, left to right, ten rows each: without overlay digits, column
    // 2 row 1 is byte 11.
    for (int column = kFirstInteriorColumn; column <= kLastInteriorColumn; ++column) {
        for (int row = kFirstInteriorRow; row <= kLastInteriorRow; ++row)
            build_cell(g, column, row);
    }
}

bool build_level(Game& g) {
    ShellState& s = g.shell;
    LevelsState& lv = g.levels;
    // A pending restart is served even when the file is used up.
    if (g.pf.at_end_of_file(kLevelFile) && g.play.restart_requested != 1) return false;
    // This test must come before set_play_variables, which clears restart_requested.
    if (g.play.restart_requested == 0) {
        read_level_line(g);
        s.level_number += 1;
    }

    build_level_cells(g);
    set_play_variables(g);
    put_bank_image(g, BankImage::Stand, s.player_x, kEntryY);

    // The numbers match only on a restart, since a new level has just raised level_number. The
    // score lies in the floor row, which build_cell does not blank, so the old value is drawn
    // again to erase it: with 65 shown and 40 at the level's start, 65 is removed and 40 drawn.
    if (s.level_number == s.built_level_number) {
        draw_score(g, s.shown_score);
        s.shown_score = lv.level_start_score;
        s.score = lv.level_start_score;
        draw_score(g, s.shown_score);
    }
    s.built_level_number = s.level_number;
    // Taken after the restore above, so points gained in an abandoned attempt do not become the
    // starting score of the next one.
    lv.level_start_score = s.score;
    g.play.skip_armed = 0;
    return true;
}

}  // namespace zb
