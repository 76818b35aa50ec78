// zb_preview draws each shipped level as the game shows it: its picture equals, pixel for
// pixel, the game's own screenshot of that level's first frame, the level alone in its level
// file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "game_run.h"
#include "tests/support/read_file.h"
#include "tests/support/read_png.h"

namespace fs = std::filesystem;
using namespace zbtest;

namespace {

constexpr int kScale = 3;  // the preview's pixel size
// Both runs of a level get this same script, so the second reaches the same first play frame that
// the first one found.
const char* const kStartGame = "150 tap Enter\n162 tap Space\n";

// Gives one entry per level in file order, so entry n - 1 is the level whose picture is numbered
// n. Blank lines are skipped, as they would shift that numbering.
std::vector<std::string> level_lines() {
    std::istringstream in(read_file(fs::path(ZB_TEST_RUN_DIR) / "levels.zb"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline leaves the '\r' of a CRLF ending in place. It goes before the empty test, so a
        // line holding only '\r' is dropped as well; the test puts "\r\n" back when it writes a
        // level out.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

TEST(LevelPreview, EveryLevelIsTheGamesOwnFirstFrame) {
    GameDir dir;
    const fs::path previews = dir.out_dir() / "previews";
    // The quotes keep a path with spaces in one piece for the shell.
    const std::string cmd = std::string("'") + ZB_PREVIEW_PROGRAM + "' '" + ZB_TEST_RUN_DIR +
                            "' '" + previews.string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    const std::vector<std::string> lines = level_lines();
    ASSERT_FALSE(lines.empty());
    for (const char* name : {"zbla.pix", "pal.stp"})
        dir.write(name, read_file(fs::path(ZB_TEST_RUN_DIR) / name));
    dir.write("setup.zb", "01");  // the previews show the score display
    for (std::size_t n = 1; n <= lines.size(); ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        dir.write("levels.zb", lines[n - 1] + "\r\n");
        // This run takes no picture: it only finds, from the trace, the tick at which play begins.
        RunResult first = dir.run({"--ticks", "400"}, kStartGame);
        const std::vector<TraceObject> play = first.phase("play");
        ASSERT_FALSE(play.empty()) << first.err;
        // The screen of a frame is what the clock's next step finds.
        const long shot_tick = long(play.front().number("tick")) + 1;
        const fs::path shot = dir.out_dir() / "first-frame.png";
        // The tick count is one above the shot's tick so that the run gets that far: a first play
        // frame at tick 200 gives a shot at 201 and a run of 202 ticks.
        dir.run({"--ticks", std::to_string(shot_tick + 1), "--screenshot",
                 std::to_string(shot_tick) + ":" + shot.string()},
                kStartGame);

        char name[32];
        std::snprintf(name, sizeof name, "level-%02zu.png", n);
        int pw = 0, ph = 0, gw = 0, gh = 0;
        const std::vector<uint8_t> preview = read_png_rgb((previews / name).string(), pw, ph);
        const std::vector<uint8_t> game = read_png_rgb(shot.string(), gw, gh);
        ASSERT_FALSE(game.empty()) << "no screenshot";
        // The sizes must match before the loop, which walks the preview's width and height and
        // derives the index into the game's picture from them.
        ASSERT_EQ(pw, gw * kScale);
        ASSERT_EQ(ph, gh * kScale);
        // Counted and checked once per level, so that a wrong picture gives one failure instead of
        // one per pixel.
        int differing = 0;
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                const uint8_t* p = &preview[3 * (std::size_t(y) * pw + x)];
                // Integer division maps each 3 by 3 block of the preview to one game pixel:
                // columns 6, 7 and 8 all compare with game column 2.
                const uint8_t* g = &game[3 * (std::size_t(y / kScale) * gw + x / kScale)];
                if (p[0] != g[0] || p[1] != g[1] || p[2] != g[2]) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << name << " differs from the game's screenshot";
    }
}

}  // namespace
