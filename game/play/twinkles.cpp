#include "game/assets/image_bank.h"
#include "game/numeric.h"
#include "game/play/level_objects.h"
#include "game/play/random_draws.h"

namespace zb {

void twinkle_step(Game& g) {
    LevelsState& lv = g.levels;
    bool fires = one_in_ten_chance(g);
    if (fires && lv.twinkler_count > 0) {
        int k = static_cast<int>(to_whole(random_index(g, lv.twinkler_count)));
        // Toggles: the same twinkler picked twice is back as it was.
        put_bank_image(g, BankImage::Twinkle, lv.twinklers[k].x, lv.twinklers[k].y);
    }
}

}  // namespace zb
