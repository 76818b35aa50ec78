#include "game/levels/score_display.h"

#include <cmath>
#include <cstdint>

#include "game/assets/image_bank.h"
#include "game/numeric.h"
#include "game/platform/failure.h"

namespace zb {

namespace {

// v rounded to a 32-bit whole number, as the remainder needs; out of range is an overflow.
int32_t to_int32(float v) {
    // 2^31 is the first float past the range; checked before converting.
    if (!(std::fabs(v) < 2147483648.0f)) fail("score value overflows");
    return static_cast<int32_t>(to_whole(v));
}

}  // namespace

void draw_score(Game& g, float value) {
    if (g.shell.show_score != 1) return;
    auto& slots = g.levels.score_digits;
    int count = 0;
    for (float v = value; v != 0; v = std::trunc(v / 10.0f)) {
        int32_t remainder = to_int32(v) % 10;  // keeps the sign of v
        ++count;
        if (count >= static_cast<int>(slots.size())) fail("score has more than ten digits");
        slots[count] = static_cast<float>(remainder);
    }
    for (int k = 1; k <= count; ++k) {
        long d = to_whole(slots[k]);
        if (d < 0 || d > 9) continue;
        put_bank_image(g, digit_image(static_cast<int>(d)),
                       static_cast<float>(kScoreUnitsX - kScoreDigitStep * (k - 1)), kScoreY);
    }
}

}  // namespace zb
