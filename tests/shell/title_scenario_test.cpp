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

TEST_F(TitleTest, WithoutAKeyLasts140FramesOneClockStepEach) {
    RunResult r = dir.run({"--ticks", "145"});
    EXPECT_EQ(r.exit_status, 124);
    const auto title = r.phase("title");
    expect_settling_as_listed(title);
    for (int frame = 1; frame <= int(title.size()); ++frame)
        EXPECT_EQ(title[frame - 1].number("tick"), frame - 1) << "frame " << frame;
    // Step 9 then waits for a key with the title on screen: no menu.
    EXPECT_TRUE(r.phase("menu").empty());
}

TEST_F(TitleTest, FramesStillLastOneClockStepAcrossMidnight) {
    // Starts 3 seconds before midnight, so the clock goes back to 0 around frame 55.
    RunResult r = dir.run({"--ticks", "145", "--clock-start", "86397"});
    const auto title = r.phase("title");
    expect_settling_as_listed(title);
    for (int frame = 1; frame <= int(title.size()); ++frame)
        EXPECT_EQ(title[frame - 1].number("tick"), frame - 1) << "frame " << frame;
}

TEST_F(TitleTest, AKeyDuringTheAnimationDropsTheDelaysAndIsConsumed) {
    RunResult r = dir.run({"--ticks", "60"}, "20 tap A\n");
    const auto title = r.phase("title");
    expect_settling_as_listed(title);
    for (int frame = 1; frame <= int(title.size()); ++frame)
        EXPECT_EQ(title[frame - 1].number("tick"), frame <= 20 ? frame - 1 : 20)
            << "frame " << frame;
    EXPECT_TRUE(r.phase("menu").empty()) << "the title's key must not end the key wait";

    RunResult next = dir.run({"--ticks", "60"}, "20 tap A\n40 tap B\n");
    const auto menu = next.phase("menu");
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.front().number("tick"), 40);
}

TEST_F(TitleTest, KeysBeforeTheAnimationAreDiscarded) {
    std::string keys;
    for (char c = 'A'; c < 'A' + 10; ++c) keys += std::string("0 tap ") + c + "\n";
    RunResult r = dir.run({"--ticks", "145"}, keys);
    const auto title = r.phase("title");
    ASSERT_EQ(title.size(), std::size_t(kTitleFrames));
    EXPECT_EQ(title.back().number("tick"), kTitleFrames - 1);
    EXPECT_TRUE(r.phase("menu").empty());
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
