// Falling, jumping, lift rides and the restart hop: the per-frame figures through the trace,
// and the support, landing and ceiling tests on hand-made cells.
#include "game/play/vertical_motion.h"
#include "game/assets/player_figure.h"
#include "game/numeric.h"
#include "play_fixture.h"

using namespace zbtest;
using zb::CellKind;

namespace {

const std::vector<std::string> kFlat = {
    ".................", ".................", ".................", ".................",
    ".................", ".................", ".................", ".................",
    ".................", "........S.......X",
};

std::vector<TraceFrame> from_tick(const std::vector<TraceFrame>& frames, double tick) {
    std::vector<TraceFrame> out;
    for (const TraceFrame& f : frames) {
        if (f["tick"] >= tick) out.push_back(f);
    }
    return out;
}

TEST(JumpAndFall, JumpFromRestRises55InTenFramesThenFallsAcceleratingTo8) {
    PlayGame t(level_item(kFlat), "20 tap Up\n");
    std::vector<TraceFrame> frames = t.play(60);
    std::vector<double> dy = steps_of(from_tick(frames, 19), "player_y");
    std::vector<double> rise = {-10, -9, -8, -7, -6, -5, -4, -3, -2, -1};
    for (size_t i = 0; i < rise.size(); ++i) EXPECT_EQ(dy[i], rise[i]) << i;
    EXPECT_EQ(frames[29]["player_y"], 105);
    // 105 down to the floor at 160: open air, 1 more per frame up to 8, then the landing
    // puts the figure flat on the floor row.
    std::vector<double> fall = {1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 3, 0};
    for (size_t i = 0; i < fall.size(); ++i) EXPECT_EQ(dy[10 + i], fall[i]) << i;
    EXPECT_EQ(frames[40]["player_y"], 160);
    EXPECT_EQ(frames[40]["fall_speed"], 0);
}

TEST(JumpAndFall, OpeningJumpOutOfTheFloorRow) {
    PlayGame t(level_item(kFlat));
    std::vector<TraceFrame> frames = t.play(14);
    std::vector<double> y;
    for (const TraceFrame& f : frames) y.push_back(f["player_y"]);
    std::vector<double> want = {169, 163, 158, 154, 151, 149, 148,  // rising 7 .. 1
                                149, 151, 154, 158, 160, 160, 160};
    EXPECT_EQ(y, want);
}

TEST(JumpAndFall, FallIntoDragBrakesTo3ThenAlternates2And3) {
    // A Drag pool from row 5 down to the floor under column 9.
    std::vector<std::string> rows = kFlat;
    for (int r = 4; r < 10; ++r) rows[r][8] = ':';
    rows[9] = "........:S......X";
    PlayGame t(level_item(rows));
    t.play(14);  // at rest on the floor in column 10
    // Move the figure to the top row above the pool; nothing holds it there.
    zb::draw_player_figure(t.g);
    t.g.shell.player_x = 144;
    t.g.shell.player_y = 16;
    zb::draw_player_figure(t.g);
    std::vector<TraceFrame> frames = t.play(60);
    std::vector<double> dy = steps_of(frames, "player_y");
    dy.insert(dy.begin(), frames[0]["player_y"] - 16);
    std::vector<double> want = {1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(dy[i], want[i]) << i;
    size_t i = want.size();
    for (; i < frames.size() && frames[i]["fall_speed"] != 0; ++i)
        EXPECT_EQ(dy[i], (i - want.size()) % 2 ? 3 : 2) << i;
    ASSERT_LT(i, frames.size());
    EXPECT_EQ(frames[i]["player_y"], 160);  // landed on the floor row through the pool
}

struct VerticalCase {
    const char* what;
    float x, y, fall = 0, rise = 0, frame = 1;
    std::vector<std::pair<int, int>> ledges = {}, solids = {}, drags = {};
    int frames = 1;  // fall_step / rise_step calls
    std::vector<float> want_y;
    float want_fall, want_rise;
};

void run_vertical(const VerticalCase& c) {
    SCOPED_TRACE(c.what);
    PlayGame t;
    for (auto [col, row] : c.ledges) t.set_cell(col, row, CellKind::Ledge);
    for (auto [col, row] : c.solids) t.set_cell(col, row, CellKind::Solid);
    for (auto [col, row] : c.drags) t.set_cell(col, row, CellKind::Drag);
    t.place_figure(c.x, c.y, c.frame);
    t.g.play.fall_speed = c.fall;
    t.g.play.rise_speed = c.rise;
    std::vector<float> ys;
    for (int i = 0; i < c.frames; ++i) {
        if (t.g.play.fall_speed > 0) zb::fall_step(t.g);
        if (t.g.play.rise_speed > 0) zb::rise_step(t.g);
        ys.push_back(t.g.shell.player_y);
    }
    EXPECT_EQ(ys, c.want_y);
    EXPECT_EQ(t.g.play.fall_speed, c.want_fall);
    EXPECT_EQ(t.g.play.rise_speed, c.want_rise);
}

TEST(FallAndRiseSteps, LandingsCeilingsAndPassThroughs) {
    const VerticalCase cases[] = {
        {.what = "crossing into row 4 above a Ledge in row 5 lands on it",
         .x = 48,
         .y = 60,
         .fall = 8,
         .ledges = {{3, 5}},
         .want_y = {64},
         .want_fall = 0,
         .want_rise = 0},
        {.what = "Ledge under the right column only",
         .x = 40,
         .y = 60,
         .fall = 8,
         .ledges = {{3, 5}},
         .want_y = {64},
         .want_fall = 0,
         .want_rise = 0},
        {.what = "a figure already overlapping a Ledge falls through it",
         .x = 48,
         .y = 89,
         .fall = 1,
         .ledges = {{3, 6}},
         .frames = 5,
         .want_y = {90, 92, 95, 99, 104},
         .want_fall = 6,
         .want_rise = 0},
        {.what = "Solid stops a fall too",
         .x = 48,
         .y = 157,
         .fall = 5,
         .solids = {{3, 11}},
         .want_y = {160},
         .want_fall = 0,
         .want_rise = 0},
        {.what = "ceiling: snaps flush under Solid row 1",
         .x = 48,
         .y = 40,
         .rise = 10,
         .solids = {{3, 1}},
         .want_y = {32},
         .want_fall = 0,
         .want_rise = 0},
        {.what = "a Ledge above does not stop a rise",
         .x = 48,
         .y = 40,
         .rise = 10,
         .ledges = {{3, 1}},
         .frames = 2,
         .want_y = {30, 21},
         .want_fall = 0,
         .want_rise = 8},
        {.what = "from a Ledge at 144 the jump tops out at 89",
         .x = 48,
         .y = 144,
         .rise = 10,
         .ledges = {{3, 10}},
         .frames = 10,
         .want_y = {134, 125, 117, 110, 104, 99, 95, 92, 90, 89},
         .want_fall = 0,
         .want_rise = 0},
    };
    for (const VerticalCase& c : cases) run_vertical(c);
}

TEST(FallAndRiseSteps, LiftRideRisesWhileDragIsBelowThenCoasts) {
    // Drag in rows 6 to 9 of column 3; the ride starts with the figure in row 9.
    PlayGame t;
    for (int r = 6; r <= 9; ++r) t.set_cell(3, r, CellKind::Drag);
    t.place_figure(48, 144);
    t.g.play.lift_state = 1;
    zb::start_lift_ride(t.g);
    EXPECT_EQ(t.g.play.lift_state, 2);
    EXPECT_EQ(t.g.shell.figure_frame, 4);
    EXPECT_EQ(t.g.play.rise_speed, 2);
    std::vector<float> ys, frames;
    for (int i = 0; i < 40 && t.g.play.rise_speed > 0; ++i) {
        zb::rise_step(t.g);
        ys.push_back(t.g.shell.player_y);
        frames.push_back(t.g.shell.figure_frame);
    }
    // 2, then 3 a frame while the row below the top row holds Drag; at 79 the top is in
    // row 4, row 5 has none, the ride ends and the figure coasts on 3, 2, 1.
    std::vector<float> want_y = {142, 139, 136, 133, 130, 127, 124, 121, 118, 115, 112, 109, 106,
                                 103, 100, 97,  94,  91,  88,  85,  82,  79,  76,  74,  73};
    EXPECT_EQ(ys, want_y);
    std::vector<float> want_frames(want_y.size(), 4);
    for (size_t i = 21; i < want_frames.size(); ++i) want_frames[i] = 1;
    EXPECT_EQ(frames, want_frames);
    EXPECT_EQ(t.g.play.lift_state, 0);
}

TEST(FallAndRiseSteps, RideEndsAtACeiling) {
    PlayGame t;
    for (int r = 2; r <= 9; ++r) t.set_cell(3, r, CellKind::Drag);
    t.set_cell(3, 1, CellKind::Ledge);  // does not stop it
    t.set_cell(3, 0, CellKind::Solid);
    t.place_figure(48, 40, 4);
    t.g.play.lift_state = 2;
    t.g.play.rise_speed = 3;
    for (int i = 0; i < 20 && t.g.play.rise_speed > 0; ++i) zb::rise_step(t.g);
    EXPECT_EQ(t.g.shell.player_y, 16);
    EXPECT_EQ(t.g.shell.figure_frame, 1);
    EXPECT_EQ(t.g.play.lift_state, 0);
}

TEST(SupportAndJump, WhenAFallStartsAndWhenUpJumps) {
    struct Case {
        const char* what;
        float x, y, fall, rise, frame;
        bool ledge_left, ledge_right;  // Ledge in the row below, under cL / under cR
        float want_fall_after_support, want_rise_after_up;
    };
    const Case cases[] = {
        {"standing on a Ledge", 48, 128, 0, 0, 1, true, false, 0, 10},
        {"Ledge under the right column only", 40, 128, 0, 0, 1, false, true, 0, 10},
        {"nothing below", 48, 128, 0, 0, 1, false, false, 1, 0},
        {"between rows above a Ledge", 48, 150, 0, 0, 1, true, true, 1, 0},
        {"rising", 48, 128, 0, 3, 1, true, true, 0, 3},
        {"falling", 48, 128, 2, 0, 1, true, true, 2, 0},
        {"riding a lift", 48, 128, 0, 0, 4, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool up : {false, true}) {
            PlayGame t;
            int row = zb::cell_of(c.y) + 1;
            if (c.ledge_left) t.set_cell(zb::cell_of(c.x), row, CellKind::Ledge);
            if (c.ledge_right) t.set_cell(zb::cell_of(c.x + 15.5f), row, CellKind::Ledge);
            t.place_figure(c.x, c.y, c.frame);
            t.g.play.fall_speed = c.fall;
            t.g.play.rise_speed = c.rise;
            if (up) {
                zb::try_jump(t.g);
                EXPECT_EQ(t.g.play.rise_speed, c.want_rise_after_up);
                EXPECT_EQ(t.g.shell.player_y, c.y);  // nothing moves yet
            } else {
                zb::check_support(t.g);
                EXPECT_EQ(t.g.play.fall_speed, c.want_fall_after_support);
            }
        }
    }
}

TEST(RestartHop, RisesFifteenFallsThroughLedgesAndVanishesOnSolid) {
    // A jump lands the figure on a Ledge in row 8 (y = 112); Esc at tick 35.
    std::vector<std::string> rows = kFlat;
    rows[7] = "........===......";
    PlayGame t(level_item(rows), "15 tap Up\n35 tap Esc\n");
    std::vector<TraceFrame> frames = t.play(60);
    ASSERT_TRUE(t.level_ended);
    EXPECT_EQ(t.g.play.restart_requested, 1);
    std::vector<TraceFrame> hop;
    for (const TraceFrame& f : frames) {
        if (f.phase == "hop") hop.push_back(f);
    }
    EXPECT_EQ(frames[34]["player_y"], 112);
    std::vector<double> ys, ticks;
    for (const TraceFrame& f : hop) {
        ys.push_back(f["player_y"]);
        ticks.push_back(f["tick"]);
    }
    // Up 5, 4, 3, 2, 1; down from 1, faster each frame, through the Ledge, until the floor
    // is next: that frame only erases the figure.
    std::vector<double> want = {107, 103, 100, 98,  97,  98,  100, 103,
                                107, 112, 118, 125, 133, 142, 152, 152};
    EXPECT_EQ(ys, want);
    std::vector<double> want_ticks;
    for (size_t i = 0; i < want.size(); ++i) want_ticks.push_back(35 + double(i));
    EXPECT_EQ(ticks, want_ticks);
    // The frame that asked for the restart is written last, with the tick it started in.
    EXPECT_EQ(frames.back().phase, "play");
    EXPECT_EQ(frames.back()["tick"], 35);
    EXPECT_EQ(frames.back()["restart_requested"], 1);
    EXPECT_EQ(frames.back()["player_y"], 152);
}

}  // namespace
