// What the figure's touch does: the cells touch_cells visits and in which order, and the
// effect of each kind of cell.
#include "game/play/cell_effects.h"

#include <optional>

#include "game/assets/image_bank.h"
#include "game/numeric.h"
#include "play_fixture.h"

using namespace zbtest;
using zb::CellExtra;
using zb::CellKind;
using I = zb::BankImage;

namespace {

using Cell = std::pair<int, int>;

// The order of the touch_cell calls, read from behaviour: with a Lift in every candidate
// cell only the first one visited starts a ride (and turns Drag); take it away and repeat.
std::vector<Cell> visit_order(float x, float y) {
    PlayGame t;
    int c = zb::cell_of(x), r = zb::cell_of(y);
    std::vector<Cell> candidates;
    for (int dc = -1; dc <= 2; ++dc) {
        for (int dr = -1; dr <= 2; ++dr) candidates.push_back({c + dc, r + dr});
    }
    for (Cell cell : candidates) t.set_cell(cell.first, cell.second, CellKind::Lift);
    std::vector<Cell> order;
    for (size_t round = 0; round < candidates.size(); ++round) {
        t.g.play.lift_state = 0;
        zb::touch_cells(t.g, x, y);
        std::vector<Cell> used;
        for (Cell cell : candidates) {
            if (t.g.levels.tile_map.cell_kind[cell.first][cell.second] == CellKind::Drag) {
                used.push_back(cell);
                t.set_cell(cell.first, cell.second, CellKind::Empty);
            }
        }
        if (used.empty()) break;
        EXPECT_EQ(used.size(), 1u) << "more than one lift started a ride";
        order.push_back(used[0]);
    }
    return order;
}

TEST(TouchCells, CellsAndTheirOrderForTheFourAlignments) {
    struct Case {
        float x, y;
        std::vector<Cell> want;
    };
    const Case cases[] = {
        {32, 48, {{2, 3}}},
        {33, 48, {{3, 3}, {2, 3}}},
        {32, 50, {{2, 3}, {2, 4}}},
        {33, 50, {{2, 3}, {3, 3}, {3, 4}, {2, 4}}},
        // Only the leftmost pixel column lies in column 2 and the top row in row 3.
        {47, 63, {{2, 3}, {3, 3}, {3, 4}, {2, 4}}},
        {48, 64, {{3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "figure at (" << c.x << ", " << c.y << ")");
        EXPECT_EQ(visit_order(c.x, c.y), c.want);
    }
}

struct Touched {
    PlayGame t;
    std::vector<uint8_t> base;  // the screen before the cells were drawn
    Touched() { base = t.screen(); }
    void put(int column, int row, CellKind kind, std::optional<I> image,
             CellExtra extra = CellExtra::NoExtra) {
        t.set_cell(column, row, kind, extra);
        if (image) zb::put_bank_image(t.g, *image, zb::pixel_of(column), zb::pixel_of(row));
    }
};

TEST(TouchCell, BootsAreCollectedCountedAndScored) {
    Touched s;
    // Two boots side by side, the right one in a Drag cell (tile 26 draws the net, then the
    // boot).
    s.put(4, 5, CellKind::Boot, I::Boot);
    zb::put_bank_image(s.t.g, I::Net, 80, 80);
    s.put(5, 5, CellKind::Boot, I::Boot, CellExtra::DragUnderBoot);
    zb::LevelsState& lv = s.t.g.levels;
    lv.boot_count = 3;
    lv.boots[1] = {16, 16};  // another boot elsewhere
    lv.boots[2] = {80, 80};
    lv.boots[3] = {64, 80};
    lv.boots_left = 3;
    s.t.g.shell.score = 100;
    zb::touch_cells(s.t.g, 70, 80);  // overlaps (5, 5) and (4, 5)
    EXPECT_EQ(lv.boots_left, 1);
    EXPECT_EQ(s.t.g.shell.score, 100 + 2 * 5327);
    EXPECT_EQ(lv.tile_map.cell_kind[4][5], CellKind::Empty);
    EXPECT_EQ(lv.tile_map.cell_kind[5][5], CellKind::Drag);
    EXPECT_EQ(lv.tile_map.cell_extra[5][5], CellExtra::NoExtra);
    EXPECT_EQ(lv.boots[1].x, 16);
    EXPECT_EQ(lv.boots[2].x, 0);
    EXPECT_EQ(lv.boots[3].x, 0);
    // The boot images are gone; the Drag image under the second stays.
    zb::put_bank_image(s.t.g, I::Net, 80, 80);
    EXPECT_TRUE(s.t.screen() == s.base);
}

TEST(TouchCell, EffectsOfEachKind) {
    struct Case {
        const char* what;
        CellKind kind;
        CellExtra extra;
        float recoil_dir, lift_state;
        CellKind want_kind;
        float want_score, want_restart, want_recoil, want_lift_state;
    };
    const Case cases[] = {
        {"bonus", CellKind::Bonus, CellExtra::NoExtra, 0, 0, CellKind::Empty, 9786, 0, 0, 0},
        {"deadly", CellKind::Deadly, CellExtra::NoExtra, 0, 0, CellKind::Deadly, 0, 1, 0, 0},
        {"solid after a key", CellKind::Solid, CellExtra::NoExtra, -1, 0, CellKind::Solid, 0, 0, 1,
         0},
        {"solid before any key", CellKind::Solid, CellExtra::NoExtra, 0, 0, CellKind::Solid, 0, 0,
         0, 0},
        {"lift", CellKind::Lift, CellExtra::NoExtra, 0, 0, CellKind::Drag, 0, 0, 0, 1},
        {"lift while a ride is requested", CellKind::Lift, CellExtra::NoExtra, 0, 1, CellKind::Lift,
         0, 0, 0, 1},
        {"lift during a ride: used up", CellKind::Lift, CellExtra::NoExtra, 0, 2, CellKind::Drag, 0,
         0, 0, 2},
        {"OpenExit does nothing", CellKind::OpenExit, CellExtra::NoExtra, 1, 0, CellKind::OpenExit,
         0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Touched s;
        std::optional<I> image;
        if (c.kind == CellKind::Bonus) image = I::Gem;
        if (c.kind == CellKind::Lift) image = I::Lift;
        s.put(6, 4, c.kind, image, c.extra);
        zb::Game& g = s.t.g;
        g.play.recoil_dir = c.recoil_dir;
        g.play.lift_state = c.lift_state;
        zb::touch_cell(g, 6, 4);
        EXPECT_EQ(g.levels.tile_map.cell_kind[6][4], c.want_kind);
        EXPECT_EQ(g.shell.score, c.want_score);
        EXPECT_EQ(g.play.restart_requested, c.want_restart);
        EXPECT_EQ(g.play.recoil_pending, c.want_recoil);
        EXPECT_EQ(g.play.lift_state, c.want_lift_state);
        // A used bonus or lift has its image removed.
        if (c.want_kind != c.kind) {
            EXPECT_TRUE(s.t.screen() == s.base);
        }
    }
}

TEST(TouchCell, OneBoostPerFrameWhateverTheFigureDoes) {
    PlayGame t;
    t.set_cell(3, 3, CellKind::Empty, CellExtra::Boost);
    t.set_cell(4, 3, CellKind::Empty, CellExtra::Boost);
    t.g.play.fall_speed = 6;
    t.g.play.rise_speed = 0;
    zb::touch_cells(t.g, 50, 48);
    EXPECT_EQ(t.g.play.fall_speed, 0);
    EXPECT_EQ(t.g.play.rise_speed, 2);
    EXPECT_EQ(t.g.play.boost_used, 1);
    t.g.play.boost_used = 0;  // the next frame
    zb::touch_cells(t.g, 50, 48);
    EXPECT_EQ(t.g.play.rise_speed, 4);
}

TEST(TouchCell, ABootAndADeadlyCellInOneFrame) {
    PlayGame t;
    t.set_cell(3, 3, CellKind::Boot);
    t.set_cell(4, 3, CellKind::Deadly);
    zb::put_bank_image(t.g, I::Boot, 48, 48);
    t.g.levels.boot_count = 1;
    t.g.levels.boots[1] = {48, 48};
    t.g.levels.boots_left = 1;
    zb::touch_cells(t.g, 56, 48);
    EXPECT_EQ(t.g.levels.boots_left, 0);
    EXPECT_EQ(t.g.shell.score, 5327);
    EXPECT_EQ(t.g.play.restart_requested, 1);
}

}  // namespace
