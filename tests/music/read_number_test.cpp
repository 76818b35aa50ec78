/*
 * Checks the two number helpers behind the option values with tables of inputs and expected
 * results.
 */
#include <gtest/gtest.h>

#include "music/playback.h"
#include "music/read_number.h"

namespace {

// Values wrap at 16 bits: 99999 - 65536 = 34463, which as a signed number is -31073.
TEST(ReadNumber, ReadsSignedDecimalAndWrapsToSixteenBits) {
    const struct {
        const char* text;
        int16_t value;
    } cases[] = {
        {"110", 110},       {" \t-50", -50},   {"+7x", 7},
        {"x12", 0},         {"", 0},           {"-", 0},
        {"- 5", 0},         {"12 34", 12},     {"-1", -1},
        {"65535", -1},      {"65536", 0},      {"99999", -31073},
        {"-32768", -32768}, {"32768", -32768}, {"000000000000000000042", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(music::read_number(c.text), c.value) << c.text;
}

// The result is cut, not rounded: 50 percent of 97 is 48.5 and gives 48. The extreme products,
// such as 32767 * 65535, still fit a 32-bit int.
TEST(TempoRate, ScalesTheFileClockAndHoldsItBetween48And240) {
    const struct {
        int percent;
        unsigned ticks;
        int rate;
    } cases[] = {
        {110, 96, 105},  {1000, 96, 240},     {-50, 96, 48},       {100, 0, 48},
        {100, 200, 200}, {32767, 65535, 240}, {-32768, 65535, 48}, {50, 97, 48},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(music::tempo_rate(c.percent, c.ticks), c.rate) << c.percent << " " << c.ticks;
    }
}

}  // namespace
