// The frame loop: keys, level ends, the score roll-up and the fade, through the trace of
// fixture levels; start_play alternating build_level and run_play_loop.
#include "game/assets/player_figure.h"
#include "game/play/frame_steps.h"
#include "play_fixture.h"

using namespace zbtest;

namespace {

ScenarioOptions ticks(int64_t n) {
    ScenarioOptions o;
    o.ticks = n;
    return o;
}

const std::vector<std::string> kFlat = {
    ".................", ".................", ".................", ".................",
    ".................", ".................", ".................", ".................",
    ".................", "........S.......X",
};

// The same floor with a boot three cells right of the start.
std::vector<std::string> with_boot() {
    std::vector<std::string> rows = kFlat;
    rows[9] = "........S..B....X";
    return rows;
}

TEST(ScoreRollUp, ClosesAtLeastHalfTheGapAndNeverPassesTheScore) {
    PlayGame t;
    t.g.shell.show_score = 1;
    t.g.shell.score = 100;
    std::vector<float> shown;
    for (int i = 0; i < 8; ++i) {
        zb::roll_up_score(t.g);
        shown.push_back(t.g.shell.shown_score);
    }
    EXPECT_EQ(shown, (std::vector<float>{51, 76, 89, 95, 98, 100, 100, 100}));
}

TEST(ScoreRollUp, ABootRollsUpInTwelveFrames) {
    // Right is let go once the boot is reached, well before the exit.
    PlayGame t(level_item(with_boot()), "20 down Right\n27 up Right\n");
    t.g.shell.show_score = 1;
    std::vector<TraceFrame> frames = t.play(60);
    std::vector<double> shown;
    for (const TraceFrame& f : frames) {
        if (f["score"] == 5327 && (shown.empty() || f["shown_score"] != shown.back())) {
            shown.push_back(f["shown_score"]);
        }
    }
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown.front(), 2664);
    EXPECT_EQ(shown.back(), 5327);
}

TEST(LevelEnd, CollectingTheLastBootOpensTheExitInThatFrame) {
    PlayGame t(level_item(with_boot()), "20 down Right\n");
    std::vector<TraceFrame> frames = t.play(80);
    bool seen_collect = false;
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_NE(frames[i]["boots_left"], 0) << "an end-of-frame state with the exit unopened";
        if (frames[i - 1]["boots_left"] == 1 && frames[i]["boots_left"] == -1) {
            seen_collect = true;
            EXPECT_EQ(frames[i]["score"], 5327);
        }
    }
    EXPECT_TRUE(seen_collect);
    // Holding Right carries the figure into the exit: the last frame has no wait.
    ASSERT_TRUE(t.level_ended);
    EXPECT_EQ(frames.back()["player_x"], 272);
    EXPECT_EQ(frames.back()["player_y"], 160);
    EXPECT_EQ(frames.back()["restart_requested"], 0);
}

TEST(LevelEnd, OnlyTheExactExitPositionCompletes) {
    for (float x : {271.0f, 272.0f}) {
        PlayGame t(level_item(kFlat));
        t.play(14);  // at rest, no boots: the exit opened in the first frame
        ASSERT_EQ(t.g.levels.boots_left, -1);
        zb::draw_player_figure(t.g);
        t.g.shell.player_x = x;
        zb::draw_player_figure(t.g);
        t.play(1);
        EXPECT_EQ(t.level_ended, x == 272) << x;
    }
}

TEST(LevelEnd, ReachingTheExitWinsOverARestartOfTheSameFrame) {
    // The figure one step short of the open exit, walking into it at speed 9; with Esc in
    // that frame the level still ends at the exit test, without the hop and with the figure
    // left on screen, and the same level is to be built again.
    std::vector<uint8_t> screens[2];
    for (bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "no key");
        PlayGame t(level_item(kFlat), esc ? "14 tap Esc\n" : "");
        t.play(14);
        ASSERT_EQ(t.g.levels.boots_left, -1);
        ASSERT_EQ(t.g.play.rise_speed + t.g.play.fall_speed, 0);
        zb::draw_player_figure(t.g);
        t.g.shell.player_x = 263;
        zb::draw_player_figure(t.g);
        t.g.play.walk_speed = 9;
        std::vector<TraceFrame> frames = t.play(1);
        ASSERT_TRUE(t.level_ended);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].phase, "play");
        EXPECT_EQ(frames[0]["player_x"], 272);
        EXPECT_EQ(frames[0]["restart_requested"], esc ? 1 : 0);
        if (esc) zb::draw_player_figure(t.g);  // take away the figure the level end kept
        screens[esc] = t.screen();
    }
    EXPECT_TRUE(screens[0] == screens[1]);
}

TEST(Keys, TheLevelSkipChordNeedsKHeldWhileJIsPressed) {
    struct Case {
        const char* what;
        const char* keys;
        double completes_at;  // -1: the level goes on
    };
    const Case cases[] = {
        {"K held, then J", "20 down K\n21 down J\n", 21},
        {"J alone", "20 tap J\n", -1},
        {"K released before J", "20 tap K\n22 tap J\n", -1},
        {"an arrow between K and J keeps the chord armed", "20 down K\n21 tap Up\n22 down J\n", 22},
        // During the opening jump steer_lock refuses the arrows: a refused arrow is still no
        // code of the last row.
        {"a refused arrow between K and J keeps it armed", "0 down K\n1 down Left\n2 down J\n", 2},
        {"a refused Right too", "0 down K\n1 down Right\n2 down J\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayGame t(level_item(with_boot()), c.keys);
        std::vector<TraceFrame> frames = t.play(40);
        EXPECT_EQ(t.level_ended, c.completes_at >= 0);
        if (c.completes_at >= 0) {
            EXPECT_EQ(frames.back()["tick"], c.completes_at);
            EXPECT_EQ(frames.back()["boots_left"], 1);  // no check of boots or position
            EXPECT_EQ(frames.back()["restart_requested"], 0);
        }
    }
}

TEST(Keys, EscRestartsTheSameLevelWithItsStartingScore) {
    // Collect the boot, then Esc: the level is built again with the score of its start.
    ScenarioResult r = run_scenario({level_item(with_boot()), level_item(kFlat)},
                                    "15 down Right\n22 up Right\n40 tap Esc\n", ticks(100));
    EXPECT_EQ(r.ending, "stopped");
    std::vector<TraceFrame> play = frames_of(r, "play", 1);
    std::vector<TraceFrame> hop = frames_of(r, "hop", 1);
    ASSERT_EQ(hop.size(), 10u);  // from the floor: up 15, down 10, gone on the floor row
    ASSERT_GT(play.size(), 45u);
    EXPECT_EQ(play[39]["score"], 5327);
    EXPECT_EQ(play[39]["boots_left"], -1);
    EXPECT_EQ(play[40]["tick"], 40);
    EXPECT_EQ(play[40]["restart_requested"], 1);
    // The rebuilt level starts in the tick after the hop, from the floor row, boot back.
    const TraceFrame& again = play[41];
    EXPECT_EQ(again["tick"], 50);
    EXPECT_EQ(again["level_number"], 1);
    EXPECT_EQ(again["player_y"], 169);
    EXPECT_EQ(again["score"], 0);
    EXPECT_EQ(again["shown_score"], 0);
    EXPECT_EQ(again["boots_left"], 1);
    EXPECT_EQ(again["restart_requested"], 0);
    EXPECT_TRUE(frames_of(r, "play", 2).empty());
}

TEST(Keys, F10LeavesAtOnce) {
    ScenarioResult r = run_scenario({level_item(kFlat)}, "25 tap F10\n");
    EXPECT_EQ(r.ending, "left");
    ASSERT_FALSE(r.frames.empty());
    EXPECT_EQ(r.frames.back()["tick"], 24);  // the F10 frame writes nothing
}

TEST(StartPlay, LevelsFollowEachOtherAndTheGameEndsAfterTheLast) {
    // Three levels, each skipped by the chord; many restarts of the second first.
    std::string keys = "20 down K\n21 down J\n22 up J\n22 up K\n";
    for (int i = 0; i < 30; ++i) keys += std::to_string(30 + 2 * i) + " tap Esc\n";
    keys += "200 down K\n201 down J\n202 up J\n202 up K\n";
    keys += "220 down K\n221 down J\n";
    ScenarioResult r =
        run_scenario({level_item(kFlat), level_item(kFlat), level_item(kFlat)}, keys, ticks(400));
    EXPECT_EQ(r.ending, "left");
    EXPECT_FALSE(frames_of(r, "play", 3).empty());
    EXPECT_EQ(r.frames.back()["level_number"], 3);
}

TEST(Fade, ADimmedLevelDimsEntry2In34FramesAndTheNextBrightensIt) {
    std::vector<std::string> dim = kFlat;
    dim[0][4] = '(';
    PlayGame t(level_item(dim));
    t.g.shell.colour2_blue = 55;
    t.g.shell.colour2_green = 34;
    for (int frame = 1; frame <= 40; ++frame) {
        t.play(1);
        float blue = std::max(55.0f - frame, 21.0f);
        EXPECT_EQ(t.g.shell.colour2_blue, blue) << frame;
        EXPECT_EQ(t.g.shell.colour2_green, blue - 21) << frame;
        EXPECT_EQ(t.pf.palette_entry(2), uint32_t(256 * (blue - 21) + 65536 * blue)) << frame;
    }
    t.g.levels.dim_mode = 0;  // as a following bright level has it
    for (int frame = 1; frame <= 40; ++frame) t.play(1);
    EXPECT_EQ(t.g.shell.colour2_blue, 55);
    EXPECT_EQ(t.pf.palette_entry(2), uint32_t(256 * 34 + 65536 * 55));
}

TEST(Pushers, AKickThroughTheFrameLoop) {
    // A right pusher in column 8 beside the start: the figure is kicked in the frame it lands.
    std::vector<std::string> rows = kFlat;
    rows[9] = ".......RS.......X";
    PlayGame t(level_item(rows));
    std::vector<TraceFrame> frames = t.play(40);
    size_t land = 0;
    while (frames[land]["player_y"] != 160) ++land;
    EXPECT_EQ(frames[land]["player_x"], 160);
    EXPECT_EQ(frames[land]["walk_speed"], 15);
    std::vector<double> dx = steps_of(frames, "player_x");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(dx[land + i], 15 - i) << i;
}

TEST(LiftRide, TheFrameLoopStartsARideWhenTheFigureTouchesALift) {
    // Lift in column 11 under a Drag shaft up to row 4; a wall at column 12 stops the walk.
    std::vector<std::string> rows = kFlat;
    for (int r = 3; r < 9; ++r) rows[r][10] = ':';
    for (int r = 1; r < 10; ++r) rows[r][11] = '#';
    rows[9] = "........S.E#....X";
    rows[0][16] = '.';
    PlayGame t(level_item(rows), "15 down Right\n");
    std::vector<TraceFrame> frames = t.play(80);
    size_t start = 0;
    while (start < frames.size() && frames[start]["lift_state"] != 2) ++start;
    ASSERT_LT(start, frames.size());
    EXPECT_EQ(frames[start]["figure_frame"], 4);
    EXPECT_EQ(frames[start]["rise_speed"], 2);
    size_t end = start;
    while (end < frames.size() && frames[end]["lift_state"] == 2) ++end;
    ASSERT_LT(end, frames.size());
    std::vector<double> dy = steps_of(frames, "player_y");
    for (size_t i = start; i + 1 < end; ++i) EXPECT_EQ(dy[i], -(i == start ? 2 : 3)) << i;
    EXPECT_EQ(frames[end]["figure_frame"], 1);
    EXPECT_EQ(dy[end], -3);
    EXPECT_EQ(dy[end + 1], -2);
    EXPECT_EQ(dy[end + 2], -1);
}

}  // namespace
