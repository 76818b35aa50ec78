// The picture in the window without a renderer: scaled on the CPU into a frame of the
// window's size as the scaling mode asks, where only the picture rows that changed since the
// last frame are scaled again, and only the screen rows they cover are pushed to the window.
// A frame that moves a figure costs the rows the figure moved through.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "game/platform/sdl_overlay.h"
#include "game/platform/view_fit.h"

namespace zb {

class WindowPicture {
  public:
    WindowPicture(SDL_Window* window, bool aspect, Scaling scaling)
        : window_(window), aspect_(aspect), scaling_(scaling) {}

    // Shows `source`, `width` x 200 pixels of 0xAARRGGBB, with `overlay` over its top: the
    // rows `changed` marks, or with `whole` every row (the window was exposed, the overlay
    // changed). False where the window has no surface to draw in.
    bool show(const std::vector<uint32_t>& source, int width, const std::vector<bool>& changed,
              Overlay& overlay, bool whole);

  private:
    // One screen pixel along one axis: between two picture pixels, `weight` of 256 the second.
    struct Tap {
        int first, second;
        uint32_t weight;
    };
    std::vector<Tap> taps(int out, int in) const;
    void scale_row(int row);
    void push(int from, int to, std::vector<SDL_Rect>& rects);

    SDL_Window* window_;
    bool aspect_;
    Scaling scaling_;
    SDL_Surface* surface_ = nullptr;
    int out_w_ = 0, out_h_ = 0, source_w_ = 0;
    ViewRect view_{};
    std::vector<Tap> across_, down_;
    const uint32_t* source_ = nullptr;  // the picture of this frame
    std::vector<uint32_t> widened_;     // each source row scaled across: 200 x view width
    std::vector<uint32_t> frame_;       // the window's pixels, 0xAARRGGBB, for other surfaces
    uint32_t* pixels_ = nullptr;        // where the picture is drawn: the surface or frame_
    int stride_ = 0;                    // pixels a row there
    std::vector<bool> row_changed_;     // per source row, in this frame
};

}  // namespace zb
