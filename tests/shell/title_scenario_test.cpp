// The title animation as the trace of headless runs shows it.
#include <gtest/gtest.h>

#include <map>

#include "scenario_test_support.h"

namespace zbtest {
namespace {

// Settled count after the frames in which characters come to rest; unchanged in between.
const std::map<int, int> kRestFrames = {{76, 2},   {77, 7},   {80, 9},   {91, 12}, {92, 14},
                                        {101, 17}, {112, 19}, {132, 22}, {140, 23}};

void expect_settling_as_listed(const std::vector<TraceObject>& title) {
    ASSERT_EQ(title.size(), std::size_t(kTitleFrames));
    int expected = 0;
    for (int frame = 1; frame <= kTitleFrames; ++frame) {
        if (auto it = kRestFrames.find(frame); it != kRestFrames.end()) expected = it->second;
        EXPECT_EQ(title[frame - 1].number("settled"), expected) << "frame " << frame;
    }
}

class TitleTest : public ::testing::Test {
  protected:
    void SetUp() override { dir.write_standard_fixtures(); }
    GameDir dir;
};

TEST_F(TitleTest, FramesTakeOneClockStepEachUntilAKeyDropsTheDelays) {
    std::string early_keys;  // ten keys before the animation starts
    for (char c = 'A'; c < 'A' + 10; ++c) early_keys += std::string("0 tap ") + c + "\n";
    struct Case {
        const char* what;
        std::vector<std::string> options = {};
        std::string keys = {};
        int key_tick = -1;  // the tick of a key the title takes, or -1
    };
    const Case cases[] = {
        {.what = "without a key"},
        // Three seconds before midnight: the clock goes back to 0 around frame 55.
        {.what = "across midnight", .options = {"--clock-start", "86397"}},
        {.what = "keys before the animation are discarded", .keys = early_keys},
        {.what = "a key during the animation", .keys = "20 tap A\n", .key_tick = 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> options = {"--ticks", "145"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        RunResult r = dir.run(options, c.keys);
        EXPECT_EQ(r.exit_status, 124);
        const auto title = r.phase("title");
        expect_settling_as_listed(title);
        for (int frame = 1; frame <= int(title.size()); ++frame) {
            const int tick = c.key_tick < 0 || frame <= c.key_tick ? frame - 1 : c.key_tick;
            EXPECT_EQ(title[frame - 1].number("tick"), tick) << "frame " << frame;
        }
        // The finished title waits for a key of its own; a key it took does not end the wait.
        EXPECT_TRUE(r.phase("menu").empty());
    }
}

TEST_F(TitleTest, TheNextKeyAfterTheOneTheTitleTookOpensTheMenu) {
    RunResult r = dir.run({"--ticks", "60"}, "20 tap A\n40 tap B\n");
    const auto menu = r.phase("menu");
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.front().number("tick"), 40);
}

TEST_F(TitleTest, EndPictureIsTheSameWithAndWithoutDelays) {
    const auto shot = (dir.out_dir() / "shot.png").string();
    // A later key keeps the run in the key wait after the title.
    dir.run({"--ticks", "146", "--screenshot", "145:" + shot}, "300 tap B\n");
    const std::string slow = read_file(shot);
    dir.run({"--ticks", "31", "--screenshot", "30:" + shot}, "20 tap A\n300 tap B\n");
    const std::string fast = read_file(shot);
    ASSERT_FALSE(slow.empty());
    EXPECT_EQ(slow, fast);
}

}  // namespace
}  // namespace zbtest
