#include "game/assets/image_bank.h"
#include "game/play/level_objects.h"
#include "game/play/random_draws.h"

namespace zb {

namespace {
constexpr float kOffsetX = 3, kOffsetY = 5;
}  // namespace

void animate_sparkle(Game& g) {
    PlayState& p = g.play;
    if (p.sparkle_phase == PlayState::kSparkleFading) {
        put_bank_image(g, BankImage::SparkleSmall, p.sparkle_x, p.sparkle_y);
        p.sparkle_phase = PlayState::kNoSparkle;
    }
    if (p.sparkle_phase == PlayState::kSparkleBig) {
        put_bank_image(g, BankImage::SparkleBig, p.sparkle_x, p.sparkle_y);
        put_bank_image(g, BankImage::SparkleSmall, p.sparkle_x, p.sparkle_y);
        p.sparkle_phase = PlayState::kSparkleFading;
    }
    if (p.sparkle_phase == PlayState::kSparkleSmall) {
        put_bank_image(g, BankImage::SparkleSmall, p.sparkle_x, p.sparkle_y);
        put_bank_image(g, BankImage::SparkleBig, p.sparkle_x, p.sparkle_y);
        p.sparkle_phase = PlayState::kSparkleBig;
    }
    // The chance is drawn in every frame, whatever the phase.
    bool start = one_in_ten_chance(g);
    if (start && p.sparkle_phase == PlayState::kNoSparkle && g.levels.boots_left > 0) {
        // boots_left > 0 leaves at least one record with x > 0: only collecting a boot
        // clears a record, and it counts boots_left down by one.
        const LevelsState& lv = g.levels;
        int k;
        do {
            k = static_cast<int>(to_whole(random_index(g, lv.boot_count)));
        } while (!(lv.boots[k].x > 0));
        p.sparkle_x = lv.boots[k].x + kOffsetX;
        p.sparkle_y = lv.boots[k].y + kOffsetY;
        put_bank_image(g, BankImage::SparkleSmall, p.sparkle_x, p.sparkle_y);
        p.sparkle_phase = PlayState::kSparkleSmall;
    }
}

}  // namespace zb
