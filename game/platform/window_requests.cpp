/*
 * Keeps the window title and at most one waiting close request in the platform's state, and tells
 * the device when the title or the wish to receive requests changes. A request is stored only
 * while the game takes them.
 */
#include "game/platform/device.h"
#include "game/platform/platform.h"
#include "game/platform/platform_state.h"

namespace zb {

void Platform::set_title(std::string_view title) {
    if (title == state_->title) return;
    state_->title = title;
    state_->device.set_title(state_->title);
}

const std::string& Platform::title() const {
    return state_->title;
}

void Platform::take_close_requests(bool taken) {
    if (taken == state_->takes_close_requests) return;
    state_->takes_close_requests = taken;
    // A request still waiting is dropped, so it cannot turn up after requests are taken again.
    if (!taken) state_->close_requested = false;
    state_->device.take_close_requests(taken);
}

bool Platform::close_request_waiting() const {
    return state_->close_requested;
}

bool Platform::take_close_request() {
    const bool requested = state_->close_requested;
    // Reading clears the flag, so several requests delivered before this call count as one.
    state_->close_requested = false;
    return requested;
}

bool Platform::deliver_close_request() {
    if (!state_->takes_close_requests) return false;
    state_->close_requested = true;
    return true;
}

}  // namespace zb
