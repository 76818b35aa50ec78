/*
 * Keeps a bounded queue of mouse events: deliver_mouse adds at the back, poll_mouse lets the
 * device deliver first and then takes the oldest.
 */
#include <algorithm>

#include "game/platform/device.h"
#include "game/platform/platform.h"
#include "game/platform/platform_state.h"

namespace zb {

namespace {
// Enough for a drag across the screen between two frames.
constexpr std::size_t kMouseQueue = 256;
}  // namespace

std::optional<MouseEvent> Platform::poll_mouse() {
    state_->device.poll_input(*this);
    if (state_->mouse_events.empty()) return std::nullopt;
    MouseEvent e = state_->mouse_events.front();
    state_->mouse_events.pop_front();
    return e;
}

void Platform::deliver_mouse(const MouseEvent& event) {
    MouseEvent e = event;
    // Tested before the clamp hides it: x = -5 is stored as 0 with on_screen false.
    e.on_screen = e.x >= 0 && e.y >= 0 && e.x < kScreenWidth && e.y < kScreenHeight;
    e.x = std::clamp(e.x, 0, kScreenWidth - 1);
    e.y = std::clamp(e.y, 0, kScreenHeight - 1);
    // A full queue loses its oldest event, keeping the latest position.
    if (state_->mouse_events.size() == kMouseQueue) state_->mouse_events.pop_front();
    state_->mouse_events.push_back(e);
}

}  // namespace zb
