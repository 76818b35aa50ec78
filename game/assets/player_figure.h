// The player figure (also the menu's cursor): drawn and erased by the same call.
#pragma once

#include <optional>

#include "game/assets/image_bank.h"
#include "game/game.h"

namespace zb {

// Image of figure_frame 1..4; none for any other value, which draws nothing.
std::optional<BankImage> figure_image(float figure_frame);

// Exclusive-or of the frame's image at (player_x, player_y); a second call with nothing
// changed removes it again.
void draw_player_figure(Game& g);

}  // namespace zb
