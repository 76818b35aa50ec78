#include "game/platform/sdl_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/platform/platform.h"

namespace zb {
namespace {

// a and b mixed, `w` of 256 of b, each 8-bit lane on its own.
uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
    if (w == 0) return a;
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const uint32_t ag = (((a >> 8) & 0xFF00FF) * v + ((b >> 8) & 0xFF00FF) * w) & 0xFF00FF00;
    return rb | ag;
}

}  // namespace

// Sharp: as the picture enlarged by the largest whole multiple with nearest pixels, then
// linearly to the size, so that only the edges where pixels meet are mixed. Integer and
// nearest: the nearest pixel, which for integer's whole multiples is exact.
std::vector<WindowPicture::Tap> WindowPicture::taps(int out, int in) const {
    std::vector<Tap> t(std::size_t(std::max(out, 0)));
    const int k = std::max(1, out / in), wide = k * in;
    for (int o = 0; o < out; ++o) {
        if (scaling_ != Scaling::Sharp) {
            const int s = std::min(in - 1, int((int64_t(o) * 2 + 1) * in / (int64_t(out) * 2)));
            t[std::size_t(o)] = {s, s, 0};
            continue;
        }
        const double p = std::clamp((o + 0.5) * wide / out - 0.5, 0.0, double(wide - 1));
        const int i = int(p);
        const int first = i / k, second = std::min(i + 1, wide - 1) / k;
        const uint32_t w = first == second ? 0 : uint32_t(std::lround((p - i) * 256));
        t[std::size_t(o)] = {first, second, std::min(w, 256u)};
    }
    return t;
}

RowSpan WindowPicture::columns_of(const RowSpan& span) const {
    if (span.empty()) return {};
    // Both taps move right with the column: the columns that reach into the span are a run.
    const auto from = std::partition_point(across_.begin(), across_.end(),
                                           [&](const Tap& t) { return t.second < span.from; });
    const auto to =
        std::partition_point(from, across_.end(), [&](const Tap& t) { return t.first < span.to; });
    return {int(from - across_.begin()), int(to - across_.begin())};
}

void WindowPicture::scale_row(int row, const RowSpan& columns) {
    const uint32_t* in = source_ + std::size_t(row) * source_w_;
    uint32_t* out = &widened_[std::size_t(row) * view_.width];
    for (int x = columns.from; x < columns.to; ++x) {
        const Tap& t = across_[std::size_t(x)];
        out[x] = mix(in[t.first], in[t.second], t.weight);
    }
}

// A rectangle of the frame into the window's surface.
void WindowPicture::push(const SDL_Rect& r, std::vector<SDL_Rect>& rects) {
    if (r.w <= 0 || r.h <= 0) return;
    if (!frame_.empty()) {
        const int bytes = surface_->format->BytesPerPixel;
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                          &frame_[std::size_t(r.y) * out_w_ + std::size_t(r.x)], out_w_ * 4,
                          surface_->format->format,
                          static_cast<uint8_t*>(surface_->pixels) +
                              std::size_t(r.y) * surface_->pitch + std::size_t(r.x) * bytes,
                          surface_->pitch);
    }
    rects.push_back(r);  // else drawn in the surface itself
}

bool WindowPicture::show(const std::vector<uint32_t>& source, int width,
                         const std::vector<RowSpan>& changed, Overlay& overlay, bool whole) {
    // A window whose size changed has a new surface; asked for every time, since without a
    // window manager nothing may have acted on a change that was asked for.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    if (surface != surface_ || surface->w != out_w_ || surface->h != out_h_ || width != source_w_) {
        surface_ = surface;
        out_w_ = surface->w;
        out_h_ = surface->h;
        source_w_ = width;
        view_ = fit_view(out_w_, out_h_, aspect_, scaling_);
        view_.width = std::clamp(view_.width, 0, out_w_);
        view_.height = std::clamp(view_.height, 0, out_h_);
        across_ = taps(view_.width, width);
        down_ = taps(view_.height, kScreenHeight);
        // A surface of 32-bit pixels laid out as 0x..RRGGBB is drawn in directly; any other
        // through a frame of its own, converted rectangle by rectangle.
        const uint32_t format = surface->format->format;
        if ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
            !SDL_MUSTLOCK(surface) && surface->pitch % 4 == 0) {
            frame_.clear();
            pixels_ = static_cast<uint32_t*>(surface->pixels);
            stride_ = surface->pitch / 4;
        } else {
            frame_.assign(std::size_t(out_w_) * out_h_, 0xFF000000u);
            pixels_ = frame_.data();
            stride_ = out_w_;
        }
        widened_.assign(std::size_t(kScreenHeight) * view_.width, 0);
        whole = true;
    }
    source_ = source.data();
    columns_.assign(kScreenHeight, whole ? RowSpan{0, view_.width} : RowSpan{});
    for (int row = 0; row < kScreenHeight; ++row) {
        RowSpan& columns = columns_[std::size_t(row)];
        if (!whole) columns = columns_of(changed[std::size_t(row)]);
        scale_row(row, columns);
    }

    // The screen rows whose picture rows changed, in runs, each pushed as the box around the
    // columns that changed in it. The band is darkened as it is painted: its rows are drawn
    // whole.
    std::vector<SDL_Rect> rects;
    if (whole)
        for (int y = 0; y < out_h_; ++y)
            std::fill_n(pixels_ + std::size_t(y) * stride_, out_w_, 0xFF000000u);
    const int band = overlay.empty() ? 0 : overlay.height(view_);
    int run_from = -1;
    RowSpan run{view_.width, 0};
    for (int y = 0; y <= view_.height; ++y) {
        RowSpan columns;
        if (y < view_.height) {
            const Tap& t = down_[std::size_t(y)];
            const RowSpan& a = columns_[std::size_t(t.first)];
            const RowSpan& b = columns_[std::size_t(t.second)];
            if (a.empty())
                columns = b;
            else if (b.empty())
                columns = a;
            else
                columns = {std::min(a.from, b.from), std::max(a.to, b.to)};
            if (!columns.empty() && y < band) columns = {0, view_.width};
        }
        if (!columns.empty()) {
            const Tap& t = down_[std::size_t(y)];
            const std::size_t from = std::size_t(columns.from);
            const uint32_t* a = &widened_[std::size_t(t.first) * view_.width + from];
            const uint32_t* b = &widened_[std::size_t(t.second) * view_.width + from];
            uint32_t* out = pixels_ + std::size_t(view_.y + y) * stride_ + view_.x + from;
            const int n = columns.to - columns.from;
            if (t.weight == 0)
                std::memcpy(out, a, std::size_t(n) * 4);
            else
                for (int x = 0; x < n; ++x) out[x] = mix(a[x], b[x], t.weight);
            if (run_from < 0) run_from = y;
            run = {std::min(run.from, columns.from), std::max(run.to, columns.to)};
            continue;
        }
        if (run_from < 0) continue;
        overlay.paint(pixels_, stride_, view_, view_.y + run_from, view_.y + y);
        if (whole)
            push({0, 0, out_w_, out_h_}, rects);
        else
            push({view_.x + run.from, view_.y + run_from, run.to - run.from, y - run_from}, rects);
        run_from = -1;
        run = {view_.width, 0};
    }
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    return true;
}

}  // namespace zb
