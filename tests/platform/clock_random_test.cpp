// The clock, waits and the random generator.
#include "game/platform/timing.h"
#include "platform_fixture.h"

using zbtest::HeadlessPlatform;

namespace {

TEST(RandomUnit, UnseededAndSeededSequences) {
    struct Case {
        bool seeded;
        float seed;
        uint32_t states[3];
    } cases[] = {
        {false, 0, {11837123, 8949370, 9722709}},
        {true, 0, {12820163, 6000250, 1792853}},
        {true, 12.34f, {15264451, 1813114, 4917077}},
        {true, 43200.5f, {13418435, 273274, 13993045}},
    };
    for (const Case& c : cases) {
        HeadlessPlatform h;
        if (c.seeded) h.pf.seed_random(c.seed);
        for (uint32_t state : c.states)
            EXPECT_EQ(h.pf.random_unit(), float(state) / 16777216.0f) << c.seed;
    }
    HeadlessPlatform h;
    EXPECT_FLOAT_EQ(h.pf.random_unit(), 0.7055475f);
}

TEST(RandomUnit, SeedingKeepsTheLowByteOfTheState) {
    HeadlessPlatform a, b;
    a.pf.random_unit();  // state 11837123: low byte 0xC3
    a.pf.seed_random(12.34f);
    b.pf.seed_random(12.34f);  // state 327680: low byte 0
    EXPECT_EQ(a.pf.random_unit(),
              float(((15612928 | 0xC3) * 0xFD43FDull + 0xC39EC3) % (1 << 24)) / 16777216.0f);
    EXPECT_EQ(b.pf.random_unit(), float(15264451) / 16777216.0f);
}

TEST(RandomUnit, NeverOneOverTheWholePeriod) {
    HeadlessPlatform h;
    float highest = 0;
    for (uint32_t i = 0; i < (1u << 24); ++i) highest = std::max(highest, h.pf.random_unit());
    EXPECT_LT(highest, 1.0f);
    EXPECT_EQ(highest, float(0xFFFFFF) / 16777216.0f);  // the full period reaches every state
}

TEST(Timer, StepsAndWaits) {
    HeadlessPlatform h;
    EXPECT_EQ(h.pf.timer_seconds(), 0.0f);
    // A frame waiting for 0.01 s lasts exactly one clock step.
    for (int frame = 1; frame <= 20; ++frame) {
        const float t0 = h.pf.timer_seconds();
        h.pf.wait_since(t0, 0.01f);
        EXPECT_EQ(h.pf.clock_step(), frame);
    }
    EXPECT_EQ(h.pf.timer_seconds(), float(std::floor(20 * 65536.0 / 1193182.0 * 100) / 100));
    // One second of waiting is 19 steps: 18 steps are 0.988 s.
    const int64_t before = h.pf.clock_step();
    h.pf.wait_since(h.pf.timer_seconds(), 1);
    EXPECT_EQ(h.pf.clock_step() - before, 19);
}

TEST(Timer, ClockStartAndMidnight) {
    HeadlessPlatform at_noon({}, 43200.25);
    EXPECT_EQ(at_noon.pf.timer_seconds(), 43200.25f);

    HeadlessPlatform late({}, 86399.95);
    const float t0 = late.pf.timer_seconds();
    EXPECT_EQ(t0, 86399.95f);
    late.pf.wait_since(t0, 0.01f);  // ends although the clock went back to 0
    EXPECT_EQ(late.pf.clock_step(), 1);
    EXPECT_LT(late.pf.timer_seconds(), 1.0f);
    late.pf.wait_since(t0, 0.2f);  // counted across midnight too
    EXPECT_EQ(late.pf.clock_step(), 4);

    // A hair before midnight is not a time of day of its own: the clock shows 0.
    HeadlessPlatform hair({}, 86399.9999999999);
    EXPECT_EQ(hair.pf.timer_seconds(), 0.0f);
}

}  // namespace
