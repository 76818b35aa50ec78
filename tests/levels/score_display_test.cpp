// The score digits: values, positions, erasing by a second draw, and the nine-digit failure.
#include <gtest/gtest.h>

#include "game/levels/score_display.h"
#include "game/platform/failure.h"
#include "level_fixture.h"

namespace {

// The digit shown with its top-left pixel at (x, 180), or -1 for none.
int digit_at(const zbtest::LevelGame& t, int x) {
    for (int d = 0; d <= 9; ++d) {
        if (t.pixel(x + d % 6, 180 + d / 6) == 255) return d;
    }
    return -1;
}

std::vector<int> shown_digits(const zbtest::LevelGame& t) {
    std::vector<int> digits;  // units first
    for (int x = 55; x >= 6; x -= 7) digits.push_back(digit_at(t, x));
    while (!digits.empty() && digits.back() == -1) digits.pop_back();
    return digits;
}

TEST(ScoreDisplay, DigitsStandRightAlignedUnitsFirst) {
    struct Case {
        float value;
        std::vector<int> digits;
    };
    const Case cases[] = {
        {0, {}},
        {7, {7}},
        {507, {7, 0, 5}},
        {1000, {0, 0, 0, 1}},
        {9786, {6, 8, 7, 9}},
        {99999992, {2, 9, 9, 9, 9, 9, 9, 9}},  // the largest float below 10^8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        zbtest::LevelGame t;
        t.g.shell.show_score = 1;
        zb::draw_score(t.g, c.value);
        EXPECT_EQ(shown_digits(t), c.digits);
    }
}

TEST(ScoreDisplay, DrawingTheSameValueAgainRemovesIt) {
    zbtest::LevelGame t;
    t.g.shell.show_score = 1;
    std::vector<uint8_t> before(t.pf.screen(), t.pf.screen() + 64000);
    zb::draw_score(t.g, 0);
    zb::draw_score(t.g, 9786);
    EXPECT_EQ(shown_digits(t), (std::vector<int>{6, 8, 7, 9}));
    zb::draw_score(t.g, 9786);
    EXPECT_EQ(std::vector<uint8_t>(t.pf.screen(), t.pf.screen() + 64000), before);
}

TEST(ScoreDisplay, NothingIsDrawnWhenTheScoreDisplayIsOff) {
    zbtest::LevelGame t;
    t.g.shell.show_score = 0;
    zb::draw_score(t.g, 507);
    zb::draw_score(t.g, 1e9f);  // not even the value that would fail
    EXPECT_TRUE(shown_digits(t).empty());
}

TEST(ScoreDisplay, ANinthDigitFallsOffTheScreenAndFails) {
    zbtest::LevelGame t;
    t.g.shell.show_score = 1;
    EXPECT_THROW(zb::draw_score(t.g, 100000000), zb::RunTimeFailure);
    EXPECT_THROW(zb::draw_score(t.g, 3e9f), zb::RunTimeFailure);  // past 32 bits
}

}  // namespace
