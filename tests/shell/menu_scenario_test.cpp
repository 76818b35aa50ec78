// The main menu and the help screen as the trace and the text screen of headless runs show
// them. Every run leaves the key wait with a key at kMenuTick, so menu frame i starts in tick
// kMenuTick + i - 1.
#include <gtest/gtest.h>

#include "scenario_test_support.h"

namespace zbtest {
namespace {

std::string at(int menu_frame, const std::string& event) {
    return std::to_string(kMenuTick + menu_frame - 1) + " " + event + "\n";
}

const std::string kLeaveKeyWait = at(1, "tap Enter");

// Cursor rows of the first frames without a key: up from 97 to "Start game" in 10 frames.
std::vector<double> glide_to_start_game(int frames) {
    std::vector<double> rows;
    for (int i = 1; i <= frames; ++i) rows.push_back(i <= 10 ? 97 - 3 * i : 67);
    return rows;
}

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override { dir.write_standard_fixtures(); }
    // The key that ends the key wait must not be released into a held key's frames: its
    // break code would replace the held key's code in the port.
    RunResult run(const std::string& keys, int menu_frames = 30,
                  const std::string& leave_wait = kLeaveKeyWait) {
        return dir.run({"--ticks", std::to_string(kMenuTick + menu_frames)}, leave_wait + keys);
    }
    GameDir dir;
};

TEST_F(MenuTest, CursorReachesStartGameInTenFramesAndWalksOnTheSpot) {
    RunResult r = run("");
    const auto menu = r.phase("menu");
    ASSERT_EQ(menu.size(), 30u);
    EXPECT_EQ(numbers(menu, "player_y"), glide_to_start_game(30));
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].number("figure_frame"), 1 + (i + 1) % 3) << "frame " << i + 1;
        EXPECT_EQ(menu[i].number("tick"), kMenuTick + double(i));
    }
}

// Keys that must leave the cursor's path exactly as without them.
TEST_F(MenuTest, KeysThatDoNothing) {
    const struct {
        const char* what;
        std::string keys;
    } cases[] = {
        {"Space while gliding", at(4, "tap Space")},
        {"Space held while gliding", at(2, "down Space") + at(8, "up Space")},
        {"Up held on Start game", at(12, "down Up")},
        {"other keys", at(3, "tap Left") + at(5, "tap Right") + at(12, "tap Esc") +
                           at(14, "tap F10") + at(16, "tap Enter") + at(18, "tap Q")},
    };
    for (const auto& c : cases) {
        RunResult r = run(c.keys);
        EXPECT_EQ(numbers(r.phase("menu"), "player_y"), glide_to_start_game(30)) << c.what;
    }
}

TEST_F(MenuTest, HoldingDownCarriesTheCursorToQuitAndNoFurther) {
    RunResult r = run(at(1, "down Down"), 30, "");
    const auto rows = numbers(r.phase("menu"), "player_y");
    ASSERT_EQ(rows.size(), 30u);
    // The first frame turns the glide round at 97, so it reaches "Quick help" at once.
    EXPECT_EQ(rows[0], 100);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(rows[i], 100 + 3 * i) << "frame " << i + 1;
    for (std::size_t i = 11; i < rows.size(); ++i) EXPECT_EQ(rows[i], 130) << "frame " << i + 1;
}

TEST_F(MenuTest, ShortDownPressGlidesOnToTheNextItem) {
    // On "Start game" from frame 10; a tap in frame 12 glides 33 pixels, to "Quick help".
    RunResult r = run(at(12, "tap Down"));
    const auto rows = numbers(r.phase("menu"), "player_y");
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[11], 70);
    EXPECT_EQ(rows[21], 100);
    EXPECT_EQ(rows[29], 100);
}

TEST_F(MenuTest, UpDuringADownwardGlideReversesIt) {
    RunResult r = run(at(12, "tap Down") + at(15, "tap Up"));
    const auto rows = numbers(r.phase("menu"), "player_y");
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[13], 76);
    EXPECT_EQ(rows[14], 73);
    EXPECT_EQ(rows[16], 67);
    EXPECT_EQ(rows[29], 67);
}

// Quit is reached by holding Down from the first frame (on "Quit" from frame 11).
const std::string kToQuit = at(1, "down Down") + at(14, "up Down") + at(16, "tap Space");

TEST_F(MenuTest, SpaceOnQuitPrintsTheExitTextAndStopsMusicOnlyWhenWanted) {
    for (const std::string setup : {"00", "01", "11song.cmf", "10"}) {
        dir.write("setup.zb", setup + "\r\n");
        RunResult r = run(kToQuit, 30, "");
        const bool music = setup[0] == '1';
        EXPECT_EQ(r.exit_status, 0) << setup;
        EXPECT_TRUE(last_output_is(r.out, {"", kExitText})) << setup << ": " << r.out;
        EXPECT_EQ(r.commands(),
                  music ? std::vector<std::string>{"music /stop"} : std::vector<std::string>{})
            << setup;
        EXPECT_EQ(r.music_calls,
                  music ? std::vector<std::string>{"/stop"} : std::vector<std::string>{})
            << setup;
        EXPECT_EQ(r.phase("menu").back().number("player_y"), 130) << setup;
    }
}

// The frame whose Space leaves the menu has no wait; it is traced all the same, at its start.
TEST_F(MenuTest, TheFrameThatLeavesTheMenuIsTraced) {
    const struct {
        const char* what;
        std::string keys;
        std::size_t frames;
        double row;
    } cases[] = {
        {"Start game", kLeaveKeyWait + at(13, "tap Space"), 13, 67},
        {"Quit", kToQuit, 16, 130},
    };
    for (const auto& c : cases) {
        RunResult r = run(c.keys, 30, "");
        const auto menu = r.phase("menu");
        ASSERT_EQ(menu.size(), c.frames) << c.what;
        EXPECT_EQ(menu.back().number("tick"), kMenuTick + double(c.frames) - 1) << c.what;
        EXPECT_EQ(menu.back().number("player_y"), c.row) << c.what;
    }
}

TEST_F(MenuTest, HelpScreenWaitsForAKeyAndReturnsToRow97) {
    // Down in frame 12 reaches "Quick help" in frame 22; Space in frame 25 opens the help.
    const std::string keys = at(12, "tap Down") + at(25, "tap Space") + at(35, "tap A");
    const auto shot = (dir.out_dir() / "help.png").string();
    RunResult r = dir.run({"--ticks", std::to_string(kMenuTick + 60), "--screenshot",
                           std::to_string(kMenuTick + 30) + ":" + shot},
                          kLeaveKeyWait + keys);
    const auto menu = r.phase("menu");
    ASSERT_GE(menu.size(), 40u);
    EXPECT_EQ(menu[24].number("player_y"), 94) << "back at 97 and one glide step up";
    EXPECT_EQ(menu[24].number("tick"), kMenuTick + 24) << "a frame's tick is its start";
    EXPECT_EQ(menu[25].number("tick"), kMenuTick + 34) << "the help screen waits for a key";
    EXPECT_EQ(menu[33].number("player_y"), 67);
    EXPECT_FALSE(read_file(shot).empty());
}

TEST_F(MenuTest, SpaceStillHeldAfterTheHelpScreenStartsTheGame) {
    // The held Space's repeat ends the help's key wait; the port still says Space when the
    // cursor arrives at "Start game", so play starts and, with an unreadable level file, fails.
    dir.write("setup.zb", "11song.cmf\r\n");
    dir.break_file("levels.zb");
    RunResult r = run(at(12, "tap Down") + at(25, "down Space"), 80);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(last_output_is(r.out, {"", "", kErrorText})) << r.out;
    EXPECT_EQ(r.commands(), std::vector<std::string>{"music /stop"});
    EXPECT_EQ(r.phase("menu").back().number("player_y"), 67) << "last frame with a wait";
}

}  // namespace
}  // namespace zbtest
