// The player figure (also the menu's cursor): drawn and erased by the same call.
#pragma once

#include <optional>

#include "game/assets/image_bank.h"
#include "game/game.h"

namespace zb {

// figure_frame: 1 to 3 the walking cycle (standing, stepping left, stepping right), 4 the
// ride on a lift.
inline constexpr float kStandingFrame = 1, kLastWalkingFrame = 3, kRidingFrame = 4;

// The walking cycle one step on (1, 2, 3, 1...) and one step back (1, 3, 2, 1...).
inline float next_walking_frame(float frame) {
    frame += 1;
    return frame > kLastWalkingFrame ? kStandingFrame : frame;
}
inline float previous_walking_frame(float frame) {
    frame -= 1;
    return frame < kStandingFrame ? kLastWalkingFrame : frame;
}

// Image of figure_frame 1..4; none for any other value, which draws nothing.
std::optional<BankImage> figure_image(float figure_frame);

// Exclusive-or of the frame's image at (player_x, player_y); a second call with nothing
// changed removes it again.
void draw_player_figure(Game& g);

}  // namespace zb
