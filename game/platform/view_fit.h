// Where the 320 x 200 picture goes in a window: as large as fits, in whole multiples where a
// multiple fits, centred with black bars around it.
#pragma once

namespace zb {

struct ViewRect {
    int x, y, width, height;
};

// `aspect`: shown at 4:3 as on a PC monitor (each pixel 1.2 times as tall as wide); else with
// square pixels.
ViewRect fit_picture(int window_width, int window_height, bool aspect);

// The window size for `scale` times the picture.
ViewRect window_for_scale(int scale, bool aspect);

}  // namespace zb
