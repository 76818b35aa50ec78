// The picture in the window without a renderer: scaled on the CPU into a frame of the
// window's size as the scaling mode asks, where only the part of each picture row that
// changed since the last frame is scaled again, and only the screen pixels it covers are
// pushed to the window. A frame that moves a figure costs about the figure's box.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "game/platform/sdl_overlay.h"
#include "game/platform/view_fit.h"

namespace zb {

// The pixels of one picture row that changed, from `from` up to `to`; none where they meet.
struct RowSpan {
    int from = 0, to = 0;
    bool empty() const { return from >= to; }
};

class WindowPicture {
  public:
    WindowPicture(SDL_Window* window, bool aspect, Scaling scaling)
        : window_(window), aspect_(aspect), scaling_(scaling) {}

    // Shows `source`, `width` x 200 pixels of 0xAARRGGBB, with `overlay` over its top: the
    // parts of rows `changed` gives, or with `whole` all of it (the window was exposed, the
    // overlay changed). False where the window has no surface to draw in.
    bool show(const std::vector<uint32_t>& source, int width, const std::vector<RowSpan>& changed,
              Overlay& overlay, bool whole);

  private:
    // One screen pixel along one axis: between two picture pixels, `weight` of 256 the second.
    struct Tap {
        int first, second;
        uint32_t weight;
    };
    std::vector<Tap> taps(int out, int in) const;
    // The view's columns that show any of the picture's columns in `span`.
    RowSpan columns_of(const RowSpan& span) const;
    void scale_row(int row, const RowSpan& columns);
    void push(const SDL_Rect& r, std::vector<SDL_Rect>& rects);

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
    std::vector<RowSpan> columns_;      // per source row, the view's columns to draw again
};

}  // namespace zb
