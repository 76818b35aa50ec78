#include "game/platform/view_fit.h"

#include <algorithm>

#include "game/platform/platform.h"

namespace zb {
namespace {
// The picture's shape in units: 320 x 240 at 4:3, 320 x 200 with square pixels.
int unit_height(bool aspect) {
    return aspect ? kScreenHeight * 6 / 5 : kScreenHeight;
}
}  // namespace

ViewRect fit_picture(int window_width, int window_height, bool aspect) {
    const int w = kScreenWidth, h = unit_height(aspect);
    int width, height;
    const int whole = std::min(window_width / w, window_height / h);
    if (whole >= 1) {
        width = w * whole;
        height = h * whole;
    } else if (long(window_width) * h <= long(window_height) * w) {
        width = std::max(1, window_width);
        height = std::max(1, int(long(window_width) * h / w));
    } else {
        height = std::max(1, window_height);
        width = std::max(1, int(long(window_height) * w / h));
    }
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

ViewRect window_for_scale(int scale, bool aspect) {
    return {0, 0, kScreenWidth * scale, unit_height(aspect) * scale};
}

}  // namespace zb
