// The window's mouse events, turned into events on the picture's pixels.
#pragma once

#include <SDL.h>

#include <optional>

#include "game/platform/platform.h"
#include "game/platform/view_fit.h"

namespace zb {

// Nothing for events that are not the mouse's. `aspect` and `scaling` as the picture is
// shown.
std::optional<MouseEvent> picture_mouse_event(SDL_Window* window, bool aspect, Scaling scaling,
                                              const SDL_Event& event);

}  // namespace zb
