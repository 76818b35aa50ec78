#include "game/assets/player_figure.h"

#include <array>

#include "game/assets/image_bank.h"

namespace zb {

namespace {

struct FrameImage {
    float frame;
    int image;
};

constexpr std::array<FrameImage, 4> kFrameTable{{{1, 8}, {2, 16}, {3, 17}, {4, 48}}};

}  // namespace

int figure_image(float figure_frame) {
    // Exact comparison: a fractional frame matches nothing and draws nothing.
    for (const FrameImage& row : kFrameTable) {
        if (figure_frame == row.frame) return row.image;
    }
    return 0;
}

void draw_player_figure(Game& g) {
    int image = figure_image(g.shell.figure_frame);
    if (image != 0) put_bank_image(g, image, g.shell.player_x, g.shell.player_y);
}

}  // namespace zb
