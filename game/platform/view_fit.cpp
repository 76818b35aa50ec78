#include "game/platform/view_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/platform/platform.h"

namespace zb {
namespace {

// The picture's shape in units: 320 x 240 at 4:3, 320 x 200 with square pixels.
int unit_height(bool aspect) {
    return aspect ? kScreenHeight * 6 / 5 : kScreenHeight;
}

ViewRect centred(int window_width, int window_height, int width, int height) {
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

// The largest rectangle of the picture's shape in the window, to the pixel.
ViewRect proportional(int window_width, int window_height, bool aspect) {
    const int w = kScreenWidth, h = unit_height(aspect);
    int width, height;
    // Cross-multiplying compares the two shapes without rounding. At 1920 x 1080 with aspect, 1920
    // * 240 exceeds 1080 * 320, so the height limits: 1080 rows, 1080 * 320 / 240 = 1440 columns,
    // x = 240. The floor of 1 keeps both sides positive even for an empty window.
    if (long(window_width) * h <= long(window_height) * w) {
        width = std::max(1, window_width);
        height = std::max(1, int(long(window_width) * h / w));
    } else {
        height = std::max(1, window_height);
        width = std::max(1, int(long(window_height) * w / h));
    }
    return centred(window_width, window_height, width, height);
}

// How far a game pixel of `across` x `down` screen pixels is from the 5:6 of a 4:3 picture:
// the same measure taller and wider, so square pixels are as far as 5:6 squashed to 6:5.
double shape_error(int across, int down) {
    return std::abs(std::log(down * 5.0 / (across * 6.0)));
}

// Whole screen pixels per game pixel, across and down. At 4:3 a 5 x 6 pixel is exact, and is
// taken when it is at most one row shorter than the tallest that fits; else the tallest
// whose nearest width is no farther from 4:3 than square pixels are.
ViewRect whole_pixels(int window_width, int window_height, bool aspect) {
    const int across = window_width / kScreenWidth, down = window_height / kScreenHeight;
    if (across < 1 || down < 1) return proportional(window_width, window_height, aspect);
    int a = std::min(across, down), b = a;
    if (aspect) {
        if (const int k = std::min(across / 5, down / 6); k >= 1 && 6 * k >= down - 1) {
            a = 5 * k;
            b = 6 * k;
        } else {
            const double square = shape_error(1, 1) + 1e-9;
            for (int tall = down; tall >= 1; --tall) {
                const int low = std::clamp(tall * 5 / 6, 1, across);
                const int high = std::min(low + 1, across);
                const int wide = shape_error(high, tall) < shape_error(low, tall) ? high : low;
                if (shape_error(wide, tall) <= square) {
                    a = wide;
                    b = tall;
                    break;
                }
            }
        }
    }
    return centred(window_width, window_height, kScreenWidth * a, kScreenHeight * b);
}

}  // namespace

const char* scaling_name(Scaling scaling) {
    switch (scaling) {
        case Scaling::Sharp:
            return "sharp";
        case Scaling::Integer:
            return "integer";
        case Scaling::Nearest:
            return "nearest";
    }
    return "sharp";
}

std::optional<Scaling> scaling_named(std::string_view name) {
    for (Scaling s : {Scaling::Sharp, Scaling::Integer, Scaling::Nearest})
        if (name == scaling_name(s)) return s;
    // The match is exact, case included; the caller decides what an unknown name means.
    return std::nullopt;
}

ViewRect fit_view(int window_width, int window_height, bool aspect, Scaling scaling) {
    switch (scaling) {
        case Scaling::Sharp:
            return proportional(window_width, window_height, aspect);
        case Scaling::Integer:
            return whole_pixels(window_width, window_height, aspect);
        case Scaling::Nearest:
            break;
    }
    return fit_picture(window_width, window_height, aspect);
}

ViewRect fit_picture(int window_width, int window_height, bool aspect) {
    const int w = kScreenWidth, h = unit_height(aspect);
    const int whole = std::min(window_width / w, window_height / h);
    if (whole < 1) return proportional(window_width, window_height, aspect);
    return centred(window_width, window_height, w * whole, h * whole);
}

ViewRect window_for_scale(int scale, bool aspect) {
    return {0, 0, kScreenWidth * scale, unit_height(aspect) * scale};
}

ViewRect window_that_fits(ViewRect wanted, int room_width, int room_height, bool aspect) {
    if (wanted.width <= room_width && wanted.height <= room_height) return wanted;
    // Counts down from wanted's own scale, so the first size that fits is the largest. A wanted
    // 1280 x 960 in a room of 1200 x 900 fails at 4 and gets 960 x 720 at 3.
    for (int scale = wanted.width / kScreenWidth; scale >= 1; --scale) {
        const ViewRect size = window_for_scale(scale, aspect);
        if (size.width <= room_width && size.height <= room_height) return size;
    }
    const ViewRect fit = proportional(room_width, room_height, aspect);
    return {0, 0, fit.width, fit.height};
}

}  // namespace zb
