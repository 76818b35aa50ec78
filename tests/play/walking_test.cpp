// Walking: the speeds of a held arrow through the trace, and the snaps against Solid cells.
#include "game/play/walking.h"
#include "game/assets/player_figure.h"
#include "play_fixture.h"

using namespace zbtest;
using zb::CellKind;

namespace {

// Open floor, start in column 9 (x = 144), exit far right, no boots.
const std::vector<std::string> kFlat = {
    ".................", ".................", ".................", ".................",
    ".................", ".................", ".................", ".................",
    ".................", "........S.......X",
};

std::vector<double> moves_from_tick(const std::vector<TraceFrame>& frames, double tick,
                                    const std::string& field) {
    std::vector<TraceFrame> from;
    for (const TraceFrame& f : frames) {
        if (f["tick"] >= tick - 1) from.push_back(f);
    }
    return steps_of(from, field);
}

TEST(WalkingSpeeds, HeldArrowFromRestThenReleased) {
    struct Case {
        const char* key;
        double sign;
        std::vector<double> frames;  // figure_frame after each step
    };
    for (const Case& c :
         {Case{"Right", +1, {2, 3, 1, 2, 3, 1}}, Case{"Left", -1, {3, 2, 1, 3, 2, 1}}}) {
        SCOPED_TRACE(c.key);
        // At rest on the floor by tick 20; the key is held for 12 frames.
        std::string keys = std::string("20 down ") + c.key + "\n32 up " + c.key + "\n";
        PlayGame t(level_item(kFlat), keys);
        std::vector<TraceFrame> frames = t.play(50);
        ASSERT_EQ(frames[19]["player_y"], 160);
        ASSERT_EQ(frames[19]["walk_speed"], 0);
        std::vector<double> moves = moves_from_tick(frames, 20, "player_x");
        std::vector<double> held = {2, 3, 4, 5, 6, 7, 8, 9, 8, 9, 8, 9};
        for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(moves[i], c.sign * held[i]) << i;
        // Released after a move of 9: friction alone, 1 per frame, down to rest.
        for (size_t i = held.size(); i < held.size() + 8; ++i) {
            EXPECT_EQ(moves[i], c.sign * double(8 - (i - held.size()))) << i;
        }
        EXPECT_EQ(moves[held.size() + 8], 0);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(frames[20 + i]["figure_frame"], c.frames[i]) << i;
        }
    }
}

TEST(WalkingSpeeds, ArrowsDoNothingDuringTheOpeningJump) {
    PlayGame t(level_item(kFlat), "0 down Right\n");
    std::vector<TraceFrame> frames = t.play(12);
    // Seven frames of rising (7, 6, ... 1); the first frame that starts with rise_speed 0
    // clears steer_lock and the key acts.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(frames[i]["player_x"], 144) << i;
        EXPECT_EQ(frames[i]["steer_lock"], 1) << i;
    }
    EXPECT_EQ(frames[7]["steer_lock"], 0);
    EXPECT_EQ(frames[7]["player_x"], 146);
}

// Screen with the figure erased at its current variables equals `base`: the routine left
// exactly one figure on screen, where the variables say.
void expect_single_figure(PlayGame& t, const std::vector<uint8_t>& base) {
    zb::draw_player_figure(t.g);
    EXPECT_TRUE(t.screen() == base) << "figure not where player_x/player_y/figure_frame say";
    zb::draw_player_figure(t.g);
}

TEST(WalkingSteps, SnapsAndPassesByTheCellsBeside) {
    struct Case {
        const char* what;
        float x, y, speed, frame;
        int column, row;
        CellKind kind;
        float want_x, want_speed, want_frame;
    };
    const Case cases[] = {
        {"right into Solid column 3", 30, 48, 4, 1, 3, 3, CellKind::Solid, 32, 0, 1},
        {"right: target in column 3, blocked by column 4", 46, 48, 2, 2, 4, 3, CellKind::Solid, 48,
         0, 2},
        {"left snaps from the old position", 37, 48, -8, 1, 1, 3, CellKind::Solid, 32, 0, 1},
        {"between rows, Solid only in the lower", 30, 20, 4, 1, 3, 2, CellKind::Solid, 32, 0, 1},
        {"Ledge beside does not stop", 30, 48, 4, 1, 3, 3, CellKind::Ledge, 34, 4, 2},
        {"left through a Ledge", 37, 48, -8, 1, 1, 3, CellKind::Ledge, 29, -8, 3},
        {"riding keeps frame 4", 30, 48, 4, 4, 5, 3, CellKind::Solid, 34, 4, 4},
        {"riding left keeps frame 4", 40, 48, -3, 4, 5, 3, CellKind::Solid, 37, -3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayGame t;
        t.set_cell(c.column, c.row, c.kind);
        std::vector<uint8_t> base = t.screen();
        t.place_figure(c.x, c.y, c.frame);
        t.g.play.walk_speed = c.speed;
        if (c.speed > 0)
            zb::walk_right(t.g);
        else
            zb::walk_left(t.g);
        EXPECT_EQ(t.g.shell.player_x, c.want_x);
        EXPECT_EQ(t.g.play.walk_speed, c.want_speed);
        EXPECT_EQ(t.g.shell.figure_frame, c.want_frame);
        expect_single_figure(t, base);
    }
}

TEST(WalkingSteps, PushBackMovesFiveByRecoilDirWithoutAWallTest) {
    for (float dir : {-1.0f, 1.0f}) {
        PlayGame t;
        t.set_cell(7, 3, CellKind::Solid);
        t.set_cell(5, 3, CellKind::Solid);
        std::vector<uint8_t> base = t.screen();
        t.place_figure(100, 48);
        t.g.play.recoil_dir = dir;
        t.g.play.recoil_pending = 1;
        zb::push_back(t.g);
        EXPECT_EQ(t.g.shell.player_x, 100 + 5 * dir);
        EXPECT_EQ(t.g.play.recoil_pending, 0);
        expect_single_figure(t, base);
    }
}

}  // namespace
