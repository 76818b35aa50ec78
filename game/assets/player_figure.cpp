/*
 * Looks up the bank image for the current figure frame in a small table and draws it at the
 * player's position.
 */
#include "game/assets/player_figure.h"

#include <array>

#include "game/assets/image_bank.h"

namespace zb {

namespace {

struct FrameImage {
    float frame;
    BankImage image;
};

constexpr std::array<FrameImage, 4> kFrameTable{{
    {kStandingFrame, BankImage::Stand},
    {2, BankImage::StepLeft},
    {kLastWalkingFrame, BankImage::StepRight},
    {kRidingFrame, BankImage::Ride},
}};

}  // namespace

std::optional<BankImage> figure_image(float figure_frame) {
    // Exact comparison: a fractional frame matches nothing and draws nothing.
    for (const FrameImage& row : kFrameTable) {
        if (figure_frame == row.frame) return row.image;
    }
    return std::nullopt;
}

// Frame and position are read afresh at each call, so erase the figure before changing them, or
// the old image stays.
void draw_player_figure(Game& g) {
    if (auto image = figure_image(g.shell.figure_frame)) {
        put_bank_image(g, *image, g.shell.player_x, g.shell.player_y);
    }
}

}  // namespace zb
