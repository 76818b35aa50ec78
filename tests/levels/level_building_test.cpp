// build_level over a level file: new levels, restarts with the score of the level's start,
// and the answer that no level is left after the last one.
#include <gtest/gtest.h>

#include "game/levels/level_builder.h"
#include "game/levels/score_display.h"
#include "game/platform/failure.h"
#include "level_fixture.h"

namespace {

using zbtest::level_item;

struct Building : zbtest::LevelGame {
    explicit Building(const std::string& file) {
        cwd.write("levels.zb", file);
        pf.open_text_file("levels.zb", 1);
        g.shell.show_score = 1;
    }
    zbtest::ScratchCwd cwd;
};

TEST(LevelBuilding, ANewLevelSetsThePlayVariablesAndDrawsTheFigure) {
    Building b(level_item({{6, 3, 8}, {2, 2, 18}, {3, 3, 26}}) + "\r\n");
    b.g.play.restart_requested = 0;
    b.g.play.walk_speed = 5;
    b.g.play.skip_armed = 1;
    ASSERT_TRUE(zb::build_level(b.g));
    const auto& s = b.g.shell;
    const auto& p = b.g.play;
    EXPECT_EQ(s.level_number, 1);
    EXPECT_EQ(s.built_level_number, 1);
    EXPECT_EQ(s.player_x, 96);
    EXPECT_EQ(s.player_y, 176);
    EXPECT_EQ(s.figure_frame, 1);
    EXPECT_EQ(p.rise_speed, 7);
    EXPECT_EQ(p.walk_speed, 0);
    EXPECT_EQ(p.steer_lock, 1);
    EXPECT_EQ(p.skip_armed, 0);
    EXPECT_EQ(b.g.levels.boots_left, 2);
    EXPECT_EQ(b.images_at(96, 176), (zbtest::Images{zb::BankImage::Stand}));
}

TEST(LevelBuilding, ARestartRebuildsTheSameLevelWithTheScoreOfItsStart) {
    Building b(level_item({{2, 10, 8}, {5, 5, 18}}) + "\r\n" + level_item({{3, 10, 8}}) + "\r\n");
    ASSERT_TRUE(zb::build_level(b.g));
    EXPECT_EQ(b.g.levels.level_start_score, 0);
    // Play collects the boot and a bonus, and the roll-up has shown the points.
    b.g.shell.score = b.g.shell.shown_score = 15113;
    zb::draw_score(b.g, 15113);
    b.g.levels.tile_map.cell_kind[5][5] = zb::CellKind::Empty;
    b.g.play.restart_requested = 1;
    ASSERT_TRUE(zb::build_level(b.g));
    EXPECT_EQ(b.g.shell.level_number, 1);
    EXPECT_EQ(b.g.shell.score, 0);
    EXPECT_EQ(b.g.shell.shown_score, 0);
    EXPECT_EQ(b.g.levels.tile_map.cell_kind[5][5], zb::CellKind::Boot);
    for (int y = 180; y <= 190; ++y) {
        for (int x = 6; x <= 60; ++x) ASSERT_EQ(b.pixel(x, y), 0) << x << "," << y;  // erased
    }

    // Completing it keeps the points for the next level.
    b.g.shell.score = b.g.shell.shown_score = 5327;
    b.g.play.restart_requested = 0;
    ASSERT_TRUE(zb::build_level(b.g));
    EXPECT_EQ(b.g.shell.level_number, 2);
    EXPECT_EQ(b.g.shell.player_x, 48);
    EXPECT_EQ(b.g.shell.score, 5327);
    EXPECT_EQ(b.g.levels.level_start_score, 5327);
}

TEST(LevelBuilding, AfterTheLastLevelOnlyARestartIsServed) {
    Building b(level_item({{4, 10, 8}}) + "\r\n");
    ASSERT_TRUE(zb::build_level(b.g));
    b.g.play.restart_requested = 1;
    EXPECT_TRUE(zb::build_level(b.g));  // the file is used up, but the level is built again
    EXPECT_EQ(b.g.shell.level_number, 1);
    b.g.play.restart_requested = 0;
    b.g.shell.player_x = 7;
    EXPECT_FALSE(zb::build_level(b.g));
    EXPECT_EQ(b.g.shell.level_number, 1);
    EXPECT_EQ(b.g.shell.player_x, 7) << "nothing is built";
    EXPECT_FALSE(b.pf.in_text_mode()) << "leaving is the shell's business";
}

TEST(LevelBuilding, AnEmptyLineIsALevelTooShortToBuild) {
    Building b("\r\n" + level_item({{4, 10, 8}}) + "\r\n");
    EXPECT_THROW((void)zb::build_level(b.g), zb::RunTimeFailure);
}

}  // namespace
