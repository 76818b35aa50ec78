/*
 * Turns an SDL mouse event into one measured in picture pixels. The event type first settles the
 * kind, button or wheel step and a position in window points; every kind then goes through the
 * same scaling at the end. No state is kept between calls: window size and fit are read afresh
 * each time, so a resize needs no notice here.
 */
#include "game/platform/sdl_mouse.h"

namespace zb {

namespace {

MouseButton button_of(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        default:
            return MouseButton::None;
    }
}

}  // namespace

std::optional<MouseEvent> picture_mouse_event(SDL_Window* window, bool aspect, Scaling scaling,
                                              const SDL_Event& event) {
    int x = 0, y = 0;
    MouseEvent e{MouseEvent::Kind::Move, 0, 0};
    switch (event.type) {
        case SDL_MOUSEMOTION:
            x = event.motion.x;
            y = event.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.kind = event.type == SDL_MOUSEBUTTONDOWN ? MouseEvent::Kind::Press
                                                       : MouseEvent::Kind::Release;
            e.button = button_of(event.button.button);
            // Side buttons are dropped on press and release alike, so no release arrives without
            // its press.
            if (e.button == MouseButton::None) return std::nullopt;
            x = event.button.x;
            y = event.button.y;
            break;
        case SDL_MOUSEWHEEL:
            e.kind = MouseEvent::Kind::Wheel;
            // A flipped wheel reports its amount with the sign reversed; negating it gives one
            // direction for all.
            e.wheel =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            // A wheel event's own x and y are scroll amounts, so the pointer's position is asked
            // for separately.
            SDL_GetMouseState(&x, &y);
            break;
        default:
            return std::nullopt;
    }
    // Window points to output pixels (they differ on high-density screens), then into the
    // picture's rectangle as present() fits it.
    int window_w = 1, window_h = 1, out_w = 1, out_h = 1;
    SDL_GetWindowSize(window, &window_w, &window_h);
    SDL_GetWindowSizeInPixels(window, &out_w, &out_h);
    // With a window 640 points wide and an output of 1280 pixels, x = 100 becomes 200. The floor
    // of 1 avoids dividing by zero.
    const double px = double(x) * out_w / std::max(window_w, 1);
    const double py = double(y) * out_h / std::max(window_h, 1);
    const ViewRect view = fit_view(out_w, out_h, aspect, scaling);
    // Not clamped: a pointer on the border beside the picture can give a negative value or one
    // past the last column.
    e.x = int((px - view.x) * kScreenWidth / std::max(view.width, 1));
    e.y = int((py - view.y) * kScreenHeight / std::max(view.height, 1));
    return e;
}

}  // namespace zb
