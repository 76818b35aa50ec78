#include "game/assets/image_bank.h"
#include "game/assets/player_figure.h"
#include "game/numeric.h"
#include "game/play/level_objects.h"

namespace zb {

namespace {

constexpr float kKickSpeed = 15;
constexpr float kRetractAfter = 5;

// Right pushers kick to the right (side = +1), left pushers to the left (side = -1); rest
// is the pusher's own image, which also serves as its arm.
void run_pusher(Game& g, Pusher& pusher, float side, BankImage rest) {
    ShellState& s = g.shell;
    PlayState& p = g.play;
    if (pusher.x + kCellSize * side == s.player_x && pusher.y == s.player_y && p.fall_speed == 0 &&
        p.rise_speed == 0 && p.walk_speed == 0 && pusher.timer == 0) {
        p.walk_speed = kKickSpeed * side;
        // The kick has no wall test.
        draw_player_figure(g);
        s.player_x += kCellSize * side;
        draw_player_figure(g);
        put_bank_image(g, rest, s.player_x - 2 * kCellSize * side, s.player_y);
        put_bank_image(g, BankImage::PusherFiring, s.player_x - 2 * kCellSize * side, s.player_y);
        put_bank_image(g, rest, s.player_x - kCellSize * side, s.player_y);
        pusher.timer = 1;
    }
    if (pusher.timer > 0) pusher.timer += 1;
    if (pusher.timer > kRetractAfter) {
        pusher.timer = 0;
        put_bank_image(g, BankImage::PusherFiring, pusher.x, pusher.y);
        put_bank_image(g, rest, pusher.x, pusher.y);
        put_bank_image(g, rest, pusher.x + kCellSize * side, pusher.y);
    }
}

}  // namespace

void run_pushers(Game& g) {
    LevelsState& lv = g.levels;
    for (int i = 1; i <= to_whole(lv.right_pusher_count); ++i) {
        run_pusher(g, lv.right_pushers[i], +1, BankImage::PusherRight);
    }
    for (int i = 1; i <= to_whole(lv.left_pusher_count); ++i) {
        run_pusher(g, lv.left_pushers[i], -1, BankImage::PusherLeft);
    }
}

}  // namespace zb
