// Patrollers, pushers, the sparkle, twinkles and the exit.
#include "game/play/level_objects.h"
#include "game/assets/image_bank.h"
#include "game/assets/player_figure.h"
#include "game/numeric.h"
#include "play_fixture.h"

using namespace zbtest;
using zb::CellKind;
using I = zb::BankImage;
using S = zb::PatrollerState;

namespace {

struct PatrollerRun {
    PlayGame t;
    std::vector<uint8_t> base;
    // A patroller in `state` at column `column` of row 5, drawn as the builder draws it
    // (facing image, over its Drag cell's image, which stays out of the comparison).
    PatrollerRun(S state, int column) {
        base = t.screen();
        t.g.levels.patroller_count = 1;
        t.g.levels.patrollers[1] = {state, zb::pixel_of(column), 80};
        zb::put_bank_image(t.g, state == S::FacingLeft ? I::PatrollerLeft : I::PatrollerRight,
                           zb::pixel_of(column), 80);
        t.g.shell.player_x = 16;  // the figure far away, not drawn
        t.g.shell.player_y = 160;
    }
    zb::Patroller& p() { return t.g.levels.patrollers[1]; }
    // The screen holds exactly `image` at the patroller's place.
    bool shows(I image) {
        zb::put_bank_image(t.g, image, p().x, p().y);
        bool same = t.screen() == base;
        zb::put_bank_image(t.g, image, p().x, p().y);
        return same;
    }
};

TEST(Patrollers, ThreeDragCellsToTheLeftWalkTurnAndWalkBack) {
    // The patroller's own cell in column 5 and three Drag cells to its left; column 1 is not
    // Drag. A state set by one test is seen by the later tests of the frame, so the
    // patroller decides and turns in one frame.
    PatrollerRun run(S::FacingLeft, 5);
    for (int c = 2; c <= 5; ++c) run.t.set_cell(c, 5, CellKind::Drag);
    std::vector<float> xs;
    std::vector<S> states;
    for (int frame = 1; frame <= 20; ++frame) {
        zb::move_patrollers(run.t.g);
        xs.push_back(run.p().x);
        states.push_back(run.p().state);
        if (frame == 12 || frame == 13) {
            EXPECT_TRUE(run.shows(frame == 12 ? I::PatrollerLeft : I::PatrollerRight)) << frame;
        }
    }
    for (int f = 1; f <= 12; ++f) EXPECT_EQ(xs[f - 1], 80 - 4 * f) << f;
    std::vector<S> walk_states = {S::LeftStep1, S::LeftStep2, S::LeftStep3, S::LeftDone};
    for (int f = 1; f <= 12; ++f) EXPECT_EQ(states[f - 1], walk_states[(f - 1) % 4]) << f;
    EXPECT_EQ(xs[12], 32);  // frame 13: no Drag in column 1; decides and turns
    EXPECT_EQ(states[12], S::FacingRight);
    for (int f = 14; f <= 20; ++f) EXPECT_EQ(xs[f - 1], 32 + 4 * (f - 13)) << f;
    EXPECT_EQ(states[13], S::RightStep1);
}

TEST(Patrollers, WithoutDragNeighboursTurnsEveryFrame) {
    PatrollerRun run(S::FacingLeft, 8);
    run.t.set_cell(8, 5, CellKind::Drag);
    for (int frame = 1; frame <= 6; ++frame) {
        zb::move_patrollers(run.t.g);
        bool facing_right = frame % 2 == 1;
        EXPECT_EQ(run.p().state, facing_right ? S::FacingRight : S::FacingLeft) << frame;
        EXPECT_EQ(run.p().x, 128) << frame;
        EXPECT_TRUE(run.shows(facing_right ? I::PatrollerRight : I::PatrollerLeft)) << frame;
    }
}

TEST(Patrollers, TouchRestartsWithinTwelvePixels) {
    struct Case {
        float dx, dy;
        bool touches;
    };
    const Case cases[] = {{12, 0, true},  {13, 0, false},  {-12, 0, true}, {-13, 0, false},
                          {0, 12, true},  {0, 13, false},  {0, -12, true}, {0, -13, false},
                          {12, 12, true}, {12, -13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "patroller at figure + (" << c.dx << ", " << c.dy << ")");
        PatrollerRun run(S::FacingLeft, 8);  // no Drag beside it: it turns on the spot
        run.t.g.shell.player_x = 128 - c.dx;
        run.t.g.shell.player_y = 80 - c.dy;
        zb::move_patrollers(run.t.g);
        EXPECT_EQ(run.p().x, 128);
        EXPECT_EQ(run.t.g.play.restart_requested, c.touches ? 1 : 0);
    }
}

struct PusherRun {
    PlayGame t;
    std::vector<uint8_t> base;  // the screen before pusher and figure were drawn
    PusherRun(bool right, float x, float y, float figure_x, float figure_y) {
        base = t.screen();
        auto& list = right ? t.g.levels.right_pushers : t.g.levels.left_pushers;
        (right ? t.g.levels.right_pusher_count : t.g.levels.left_pusher_count) = 1;
        list[1] = {x, y, 0};
        zb::put_bank_image(t.g, right ? I::PusherRight : I::PusherLeft, x, y);
        t.place_figure(figure_x, figure_y);
    }
    // Takes the given images away again; true when the screen is then as at the start.
    bool shows(std::initializer_list<std::tuple<I, float, float>> images) {
        zb::draw_player_figure(t.g);
        for (auto [image, x, y] : images) zb::put_bank_image(t.g, image, x, y);
        bool same = t.screen() == base;
        for (auto [image, x, y] : images) zb::put_bank_image(t.g, image, x, y);
        zb::draw_player_figure(t.g);
        return same;
    }
};

TEST(Pushers, RightPusherKicksRetractsAfterFourFrames) {
    PusherRun run(true, 64, 144, 80, 144);
    zb::run_pushers(run.t.g);
    EXPECT_EQ(run.t.g.shell.player_x, 96);
    EXPECT_EQ(run.t.g.play.walk_speed, 15);
    EXPECT_EQ(run.t.g.levels.right_pushers[1].timer, 2);
    EXPECT_TRUE(run.shows({{I::PusherFiring, 64, 144}, {I::PusherRight, 80, 144}}));
    std::vector<float> timers;
    for (int frame = 1; frame <= 4; ++frame) {
        zb::run_pushers(run.t.g);
        timers.push_back(run.t.g.levels.right_pushers[1].timer);
        if (frame < 4) {
            EXPECT_TRUE(run.shows({{I::PusherFiring, 64, 144}, {I::PusherRight, 80, 144}}))
                << frame;
        }
    }
    EXPECT_EQ(timers, (std::vector<float>{3, 4, 5, 0}));
    EXPECT_TRUE(run.shows({{I::PusherRight, 64, 144}}));
}

TEST(Pushers, LeftPusherIsTheMirrorImage) {
    PusherRun run(false, 160, 144, 144, 144);
    zb::run_pushers(run.t.g);
    EXPECT_EQ(run.t.g.shell.player_x, 128);
    EXPECT_EQ(run.t.g.play.walk_speed, -15);
    EXPECT_TRUE(run.shows({{I::PusherFiring, 160, 144}, {I::PusherLeft, 144, 144}}));
    for (int frame = 1; frame <= 4; ++frame) zb::run_pushers(run.t.g);
    EXPECT_TRUE(run.shows({{I::PusherLeft, 160, 144}}));
}

TEST(Pushers, NoKickUnlessStillBesideOnTheSameRowAndIdle) {
    struct Case {
        const char* what;
        float figure_x, figure_y, walk, fall, rise, timer;
    };
    const Case cases[] = {
        {"moving", 80, 144, 1, 0, 0, 0},        {"one pixel lower", 80, 145, 0, 0, 0, 0},
        {"falling", 80, 144, 0, 1, 0, 0},       {"rising", 80, 144, 0, 0, 1, 0},
        {"timer running", 80, 144, 0, 0, 0, 3}, {"not adjacent", 81, 144, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PusherRun run(true, 64, 144, c.figure_x, c.figure_y);
        run.t.g.play.walk_speed = c.walk;
        run.t.g.play.fall_speed = c.fall;
        run.t.g.play.rise_speed = c.rise;
        run.t.g.levels.right_pushers[1].timer = c.timer;
        zb::run_pushers(run.t.g);
        EXPECT_EQ(run.t.g.shell.player_x, c.figure_x);
        EXPECT_EQ(run.t.g.play.walk_speed, c.walk);
    }
}

TEST(Sparkle, ShowsOnTheOneBootLeftAndFinishesWhenNoneIsLeft) {
    PlayGame t;
    std::vector<uint8_t> base = t.screen();
    zb::LevelsState& lv = t.g.levels;
    lv.boot_count = 3;
    lv.boots[1] = {0, 32};  // collected
    lv.boots[2] = {80, 96};
    lv.boots[3] = {0, 48};
    lv.boots_left = 1;
    int starts = 0;
    std::vector<float> phases;
    for (int frame = 0; frame < 400; ++frame) {
        float before = t.g.play.sparkle_phase;
        zb::animate_sparkle(t.g);
        float after = t.g.play.sparkle_phase;
        phases.push_back(after);
        if (after == 1) {
            ++starts;
            EXPECT_EQ(t.g.play.sparkle_x, 83);
            EXPECT_EQ(t.g.play.sparkle_y, 101);
        } else {
            // 1 -> 2 -> 3 -> 0 (or straight on to a new 1)
            EXPECT_EQ(after, before == 3 ? 0 : before == 0 ? 0 : before + 1) << frame;
        }
    }
    EXPECT_GT(starts, 10);  // one chance in ten per idle frame
    // None starts once no boot is left; a sparkle already showing runs to its end.
    while (t.g.play.sparkle_phase != 1) zb::animate_sparkle(t.g);
    lv.boots_left = 0;
    for (int frame = 0; frame < 100; ++frame) zb::animate_sparkle(t.g);
    EXPECT_EQ(t.g.play.sparkle_phase, 0);
    EXPECT_TRUE(t.screen() == base);
}

// How many random draws `a` has used: its next draw looked up in the stream of a fresh game.
size_t draws_used(PlayGame& a) {
    PlayGame fresh;
    float next = a.pf.random_unit();
    for (size_t n = 0; n < 20000; ++n) {
        if (fresh.pf.random_unit() == next) return n;
    }
    return SIZE_MAX;
}

TEST(RandomDraws, ChancesEveryFrameIndicesOnlyWhenASparkleStartsOrATwinkleFires) {
    // Which boot sparkles and which cell twinkles depends on every draw before it. With one
    // boot, a start draws exactly one index.
    struct Case {
        const char* what;
        float boots_left, twinklers;
    };
    const Case cases[] = {
        {"a boot to sparkle on, a twinkler", 1, 1},
        {"no boot left, no twinkler", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayGame t;
        zb::LevelsState& lv = t.g.levels;
        lv.boot_count = 1;
        lv.boots[1] = {80, 96};
        lv.boots_left = c.boots_left;
        lv.twinkler_count = c.twinklers;
        lv.twinklers[1] = {96, 64};
        const size_t frames = 300;
        size_t starts = 0, fires = 0;
        for (size_t frame = 0; frame < frames; ++frame) {
            zb::animate_sparkle(t.g);
            if (t.g.play.sparkle_phase == 1) ++starts;
            std::vector<uint8_t> before = t.screen();
            zb::twinkle_step(t.g);
            if (t.screen() != before) ++fires;
        }
        EXPECT_EQ(starts > 10, c.boots_left > 0);
        EXPECT_EQ(fires > 10, c.twinklers > 0);
        EXPECT_EQ(draws_used(t), 2 * frames + starts + fires);
    }
}

TEST(Twinkles, EachFireTogglesTheTwinkleOnOneTwinkler) {
    PlayGame t;
    std::vector<uint8_t> base = t.screen();
    t.g.levels.twinkler_count = 1;
    t.g.levels.twinklers[1] = {96, 64};
    int fires = 0;
    for (int frame = 0; frame < 300; ++frame) {
        std::vector<uint8_t> before = t.screen();
        zb::twinkle_step(t.g);
        if (t.screen() != before) ++fires;
        bool shown = fires % 2 == 1;
        zb::put_bank_image(t.g, I::Twinkle, 96, 64);
        EXPECT_EQ(t.screen() == base, shown) << frame;  // removing it restores the base
        zb::put_bank_image(t.g, I::Twinkle, 96, 64);
    }
    EXPECT_GT(fires, 10);
}

TEST(Exit, OpensOnceAndOnlyTheExitCellBecomesOpen) {
    PlayGame t;
    t.set_cell(10, 7, CellKind::Solid);
    t.set_cell(10, 6, CellKind::Solid);
    zb::put_bank_image(t.g, I::StoneBlock, 160, 112);
    zb::put_bank_image(t.g, I::StoneBlock, 160, 96);
    std::vector<uint8_t> closed = t.screen();
    t.g.levels.exit_x = 160;
    t.g.levels.exit_y = 112;
    t.g.levels.boots_left = 0;
    zb::open_exit(t.g);
    EXPECT_EQ(t.g.levels.boots_left, -1);
    EXPECT_EQ(t.g.levels.tile_map.cell_kind[10][7], CellKind::OpenExit);
    EXPECT_EQ(t.g.levels.tile_map.cell_kind[10][6], CellKind::Solid);
    // Open images in, closed ones out.
    zb::put_bank_image(t.g, I::ExitDoor, 160, 108);
    zb::put_bank_image(t.g, I::ExitArch, 160, 96);
    zb::put_bank_image(t.g, I::StoneBlock, 160, 96);
    zb::put_bank_image(t.g, I::StoneBlock, 160, 112);
    EXPECT_TRUE(t.screen() == closed);
}

}  // namespace
