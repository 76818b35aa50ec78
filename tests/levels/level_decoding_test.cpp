// Decoding a level item into the screen, the TileMap and the object lists.
#include <gtest/gtest.h>

#include "game/levels/level_builder.h"
#include "game/numeric.h"
#include "game/platform/failure.h"
#include "level_fixture.h"

namespace {

using zb::CellExtra;
using zb::CellKind;
using zbtest::Cell;
using zbtest::Images;
using I = zb::BankImage;
using zbtest::level_item;

// Decodes an item as it is constructed, with three blanks appended to the line. Tests that expect
// a failure fill in a plain LevelGame instead: an object whose constructor throws is gone, and its
// half-built cells could not be looked at.
struct Decoded : zbtest::LevelGame {
    explicit Decoded(const std::string& item) {
        g.levels.level_line = item + "   ";
        zb::build_level_cells(g);
    }
};

struct TileCase {
    int code;
    Images images;        // markers at the cell
    Images images_above;  // markers at the cell's y - 4 (raised) or y - 16 (exit)
    int above_dy;
    CellKind kind;
    CellExtra extra;
};

TEST(LevelDecoding, EachKindOfTileDrawsItsImagesAndMarksItsCell) {
    // An item byte is 100 plus the tile code, so 'h' is tile 4, 'o' tile 11 and 'u' tile 17 in the
    // tests that spell their items out. The digit '0' is byte 48 and comes out as code -52, which
    // matches no tile.
    const TileCase cases[] = {
        {0, {I::Backdrop}, {}, 0, CellKind::Empty, CellExtra::NoExtra},
        {4, {}, {}, 0, CellKind::Empty, CellExtra::NoExtra},
        {11, {I::Net}, {}, 0, CellKind::Drag, CellExtra::NoExtra},
        {12, {I::PatrollerLeft, I::Net}, {}, 0, CellKind::Drag, CellExtra::NoExtra},
        {16, {I::Wall}, {}, 0, CellKind::Empty, CellExtra::NoExtra},
        {17, {I::StoneBlock}, {}, 0, CellKind::Solid, CellExtra::NoExtra},
        {18, {I::Boot, I::Backdrop}, {}, 0, CellKind::Boot, CellExtra::NoExtra},
        {21, {I::Backdrop}, {I::Cloud}, -4, CellKind::Ledge, CellExtra::NoExtra},
        {22,
         {I::StoneBlock},
         {I::StoneBlock, I::Backdrop},
         -16,
         CellKind::Solid,
         CellExtra::NoExtra},
        {25, {I::Spikes}, {}, 0, CellKind::Deadly, CellExtra::NoExtra},
        {26, {I::Net, I::Boot}, {}, 0, CellKind::Boot, CellExtra::DragUnderBoot},
        {32, {I::Lift, I::Net}, {}, 0, CellKind::Lift, CellExtra::NoExtra},
        {34, {I::Backdrop}, {}, 0, CellKind::Empty, CellExtra::Boost},
        {38, {I::PusherLeft, I::Backdrop}, {}, 0, CellKind::Solid, CellExtra::NoExtra},
        {39, {I::Leaves}, {}, 0, CellKind::Empty, CellExtra::NoExtra},
        {41, {I::Gem, I::Backdrop}, {}, 0, CellKind::Bonus, CellExtra::NoExtra},
        {-52, {}, {}, 0, CellKind::Empty, CellExtra::NoExtra},  // a digit in a cell position
        {42, {}, {}, 0, CellKind::Empty, CellExtra::NoExtra},   // byte 142: no tile
    };
    for (const TileCase& t : cases) {
        SCOPED_TRACE("tile code " + std::to_string(t.code));
        Decoded d(level_item({{5, 5, t.code}}));
        EXPECT_EQ(d.images_at(80, 80), t.images);
        if (t.above_dy != 0) {
            EXPECT_EQ(d.images_at(80, 80 + t.above_dy), t.images_above);
        }
        EXPECT_EQ(d.kind(5, 5), t.kind);
        EXPECT_EQ(d.extra(5, 5), t.extra);
    }
}

TEST(LevelDecoding, CellsRunColumnByColumnFromTheTop) {
    // Byte 11 of an item without overlays is cell (2, 1); byte 170 is (17, 10).
    std::string item(170, 'h');
    // Counted from 0, a cell's byte is (column - 1) * 10 + row - 1: cell (2, 1) is at 10 and cell
    // (17, 10) at 169.
    item[10] = 'u';  // tile 17
    item[169] = 'u';
    Decoded d(item);
    EXPECT_EQ(d.kind(2, 1), CellKind::Solid);
    EXPECT_EQ(d.kind(17, 10), CellKind::Solid);
    EXPECT_EQ(d.kind(1, 10), CellKind::Empty);
    EXPECT_EQ(zb::to_whole(d.g.levels.read_pos), 170);
}

TEST(LevelDecoding, AnOverlayDigitBelongsToTheCellBeforeIt) {
    // "o1": tile 11 with the small cloud over it. "o12": the same, then the 2 is an empty cell.
    std::string one = "o1" + std::string(169, 'h');
    Decoded a(one);
    EXPECT_EQ(a.images_at(16, 16), (Images{I::Net, I::SmallCloud}));
    EXPECT_EQ(a.kind(1, 1), CellKind::Drag);
    EXPECT_EQ(a.kind(1, 2), CellKind::Empty);

    std::string two = "o12u" + std::string(167, 'h');
    Decoded b(two);
    EXPECT_EQ(b.images_at(16, 16), (Images{I::Net, I::SmallCloud}));
    // Only one digit is taken as an overlay, so the 2 is read as a tile of its own: byte 50, code
    // -50, no tile.
    EXPECT_EQ(b.kind(1, 2), CellKind::Empty);
    EXPECT_EQ(b.kind(1, 3), CellKind::Solid);  // shifted on by the digit that made cell 2

    Decoded c(level_item({{3, 4, 0, '4'}}));
    EXPECT_EQ(c.images_at(48, 64), (Images{I::Wall}));  // backdrop, then wall and backdrop again
}

TEST(LevelDecoding, ShortItemsUseTheAppendedBlanksAndThenFail) {
    std::string full(170, 'u');
    // 168 bytes reach to (17, 8); rows 9 and 10 read blanks, which give empty cells. With the
    // three blanks the line has 171 bytes.
    Decoded ok(full.substr(0, 168));
    EXPECT_EQ(ok.kind(17, 8), CellKind::Solid);
    EXPECT_EQ(ok.kind(17, 9), CellKind::Empty);
    EXPECT_EQ(ok.kind(17, 10), CellKind::Empty);

    zbtest::LevelGame short_one;
    // 167 bytes and the blanks make 170, one for each cell, and that still fails: an overlay digit
    // may follow the last cell, so the line must hold one byte more.
    short_one.g.levels.level_line = full.substr(0, 167) + "   ";
    EXPECT_THROW(zb::build_level_cells(short_one.g), zb::RunTimeFailure);
    EXPECT_EQ(short_one.kind(17, 7), CellKind::Solid);  // cells before the failure stay

    Decoded long_one(full + "zzzz");  // bytes after the 170th cell are ignored
    EXPECT_EQ(long_one.kind(17, 10), CellKind::Solid);
    // 'z' is byte 122, tile 22, the exit. Had the extra bytes been decoded, exit_x would no longer
    // be 0.
    EXPECT_EQ(long_one.g.levels.exit_x, 0);
}

TEST(LevelDecoding, TheExitMakesItsCellAndTheOneAboveSolid) {
    Decoded d(level_item({{6, 4, 3}, {6, 5, 22}}));
    // Row 4 is read before row 5, so the exit overwrites the kind that the ledge had set here.
    EXPECT_EQ(d.kind(6, 4), CellKind::Solid);  // was a ledge
    EXPECT_EQ(d.kind(6, 5), CellKind::Solid);
    EXPECT_EQ(d.g.levels.exit_x, 96);
    EXPECT_EQ(d.g.levels.exit_y, 80);
    EXPECT_EQ(d.images_at(96, 64),
              (Images{I::Slab, I::StoneBlock, I::Backdrop}));  // the ledge stays drawn
}

TEST(LevelDecoding, TheStartIsTheColumnOfTheLastTile8) {
    Decoded d(level_item({{4, 2, 8}, {9, 3, 8}, {9, 10, 8}}));
    // The tiles in column 9 are read after the one in column 4, and 16 * 9 is 144.
    EXPECT_EQ(d.g.shell.player_x, 144);
    Decoded none(level_item({}));
    EXPECT_EQ(none.g.shell.player_x, 0);  // no start: player_x keeps its value
}

TEST(LevelDecoding, ListsGetOneRecordPerTileInReadingOrder) {
    Decoded d(level_item(
        {{2, 3, 12}, {2, 7, 13}, {3, 1, 18}, {4, 2, 26}, {5, 9, 37}, {6, 9, 38}, {7, 9, 37}}));
    // Records are counted from 1. Tiles 18 and 26 both add to boots in the order they are read, so
    // the second boot is the one in column 4, at x 64.
    const auto& lv = d.g.levels;
    ASSERT_EQ(lv.patroller_count, 2);
    EXPECT_EQ(lv.patrollers[1].state, zb::PatrollerState::FacingLeft);
    EXPECT_EQ(lv.patrollers[1].y, 48);
    EXPECT_EQ(lv.patrollers[2].state, zb::PatrollerState::FacingRight);
    ASSERT_EQ(lv.boot_count, 2);
    EXPECT_EQ(lv.boots[2].x, 64);
    EXPECT_EQ(lv.right_pusher_count, 2);
    EXPECT_EQ(lv.right_pushers[2].x, 112);
    EXPECT_EQ(lv.left_pusher_count, 1);
    EXPECT_EQ(lv.left_pushers[1].timer, 0);
}

TEST(LevelDecoding, MoreRecordsThanAListHoldsIsAFailure) {
    struct Limit {
        int code, capacity;
    };
    for (Limit l : {Limit{18, 50}, Limit{12, 50}, Limit{37, 20}, Limit{38, 20}}) {
        SCOPED_TRACE("tile " + std::to_string(l.code));
        std::vector<Cell> cells;
        // k fills the columns from the top: 50 records take columns 1 to 5 and 20 take columns 1
        // and 2, so (17, 10) is still free for the one too many.
        for (int k = 0; k < l.capacity; ++k) cells.push_back({1 + k / 10, 1 + k % 10, l.code});
        Decoded full(level_item(cells));
        cells.push_back({17, 10, l.code});
        zbtest::LevelGame over;
        over.g.levels.level_line = level_item(cells) + "   ";
        EXPECT_THROW(zb::build_level_cells(over.g), zb::RunTimeFailure);
    }
}

TEST(LevelDecoding, TwinklersCountOnlyAfterADimmerAndDrawOneRandomValueEach) {
    // Tile 35 is the dimmer. The tile 29 at (3, 5) is read before it and stays a plain night
    // stone, while the three read after it become twinklers 1 to 3.
    Decoded d(level_item({{3, 5, 29}, {5, 5, 35}, {7, 5, 29}, {8, 1, 29}, {8, 2, 29}}));
    EXPECT_EQ(d.kind(3, 5), CellKind::Solid);
    EXPECT_EQ(d.g.levels.twinkler_count, 3);
    EXPECT_EQ(d.g.levels.twinklers[1].x, 112);
    EXPECT_EQ(d.g.levels.dim_mode, 1);

    // The same draws from a fresh generator: one per twinkler, a twinkle when 2r >= 1.
    zbtest::LevelGame fresh;
    // These cells have to stand in reading order, because the nth draw of the fresh generator is
    // matched with the nth twinkler.
    const int twinkle_cells[][2] = {{7, 5}, {8, 1}, {8, 2}};
    for (const auto& cell : twinkle_cells) {
        bool lit = zb::int_floor(2 * fresh.pf.random_unit()) == 1;
        EXPECT_EQ(d.images_at(16 * cell[0], 16 * cell[1]).count(I::Twinkle), lit ? 1u : 0u);
    }
    EXPECT_EQ(d.images_at(48, 80), (Images{I::NightStone}));
    // Both generators have made three draws by now, so their next values agree; one more draw
    // during decoding would put them out of step.
    EXPECT_EQ(d.pf.random_unit(), fresh.pf.random_unit());  // no other draw was made
}

}  // namespace
