// Where the 320 x 200 picture goes in a window: centred, with black bars around it, in the
// shape and pixel grid the scaling mode asks for.
#pragma once

#include <optional>
#include <string_view>

namespace zb {

struct ViewRect {
    int x, y, width, height;
};

enum class Scaling {
    Sharp,    // whole multiples by nearest neighbour, then linear the rest of the way
    Integer,  // whole multiples only: every pixel the same size on the screen
    Nearest,  // nearest neighbour straight to the size: rows of uneven height
};

const char* scaling_name(Scaling scaling);
std::optional<Scaling> scaling_named(std::string_view name);

// `aspect`: shown at 4:3 as on a PC monitor (each pixel 1.2 times as tall as wide); else with
// square pixels.
ViewRect fit_view(int window_width, int window_height, bool aspect, Scaling scaling);

// The nearest mode's fit: as large as fits, in whole multiples of the picture's shape where a
// multiple fits.
ViewRect fit_picture(int window_width, int window_height, bool aspect);

// The window size for `scale` times the picture.
ViewRect window_for_scale(int scale, bool aspect);

// The largest of `wanted` and its smaller whole multiples of the picture that fits in
// `room_width` x `room_height`; a smaller size when not even 1 x fits, in the same proportions.
ViewRect window_that_fits(ViewRect wanted, int room_width, int room_height, bool aspect);

}  // namespace zb
