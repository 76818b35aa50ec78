// The trace's numbers in a library without floating-point to_chars (the page's) must come out
// as they do natively, byte for byte: shortest_decimal against std::to_chars.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "game/platform/trace_json.h"

namespace {

std::string native(double v, bool single) {
    char text[64];
    const auto r = single ? std::to_chars(text, text + sizeof text, float(v))
                          : std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

TEST(TraceNumber, ShortestDecimalWritesWhatToCharsWrites) {
    const double cases[] = {0.1,       -0.1,           0.5,  1.2,    3.4028235e38,
                            1e-45,     1.17549435e-38, 1e20, 1e21,   123456.7,
                            1234567.8, 0.001,          1e-5, 5.2e-7, 16777217.0 / 3};
    for (double v : cases) {
        for (bool single : {true, false}) {
            const double value = single ? double(float(v)) : v;
            EXPECT_EQ(zb::shortest_decimal(value, single), native(value, single)) << value;
        }
    }
}

// Every exponent, and the values around each power of two, where the digits that read back
// lie unevenly on the two sides of the number.
TEST(TraceNumber, ShortestDecimalAgreesOverTheWholeRangeOfFloats) {
    std::mt19937 random(20270103);
    int checked = 0;
    for (uint32_t exponent = 1; exponent < 255; ++exponent) {
        for (int i = 0; i < 400; ++i) {
            uint32_t bits = (exponent << 23) | (random() & 0x7FFFFF);
            if (i < 8) bits = (exponent << 23) + uint32_t(i) - 4;  // around 2^(exponent-127)
            if (i == 8) bits = exponent << 23;
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (!std::isfinite(f)) continue;
            ASSERT_EQ(zb::shortest_decimal(f, true), native(f, true)) << "bits " << bits;
            ASSERT_EQ(zb::shortest_decimal(-f, true), native(-f, true)) << "bits " << bits;
            ++checked;
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const double d =
            std::ldexp(double(random()) / 4294967296.0 + 0.5, int(random() % 200) - 100);
        ASSERT_EQ(zb::shortest_decimal(d, false), native(d, false)) << d;
    }
    EXPECT_GT(checked, 100000);
}

}  // namespace
