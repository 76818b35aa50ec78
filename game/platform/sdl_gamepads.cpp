#include "game/platform/sdl_gamepads.h"

#include <cmath>
#include <cstdlib>

#include "game/platform/scan_codes.h"

namespace zb {
namespace {

// The stick lets go a little inside where it presses, so that a stick held at the edge of
// the dead zone does not flicker between pressed and released.
constexpr double kReleaseShare = 0.8;
// Degrees from the horizontal: up and down (a jump) only steeper than this, left and right
// only flatter than the other, so a diagonal walks, a steep one jumps as it walks.
constexpr double kUprightFrom = 60, kAcrossUpTo = 75;
constexpr auto kLeaveQuestion = std::chrono::seconds(3);

}  // namespace

Gamepads::Gamepads(const Controls& controls, Sink sink)
    : press_(controls.stick_dead_zone / 100.0),
      release_(press_ * kReleaseShare),
      sink_(std::move(sink)) {
    auto bind = [](const std::vector<ButtonBinding>& from, Bindings& to) {
        for (const ButtonBinding& b : from)
            if (b.button >= 0 && b.button < SDL_CONTROLLER_BUTTON_MAX)
                to[std::size_t(b.button)] = {b.key ? b.key->make_code : uint8_t(0), b.pause};
    };
    bind(controls.buttons, play_);
    menu_ = play_;
    bind(controls.menu_buttons, menu_);
    // Pads already there arrive as SDL_CONTROLLERDEVICEADDED events too.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) SDL_ClearError();
}

Gamepads::~Gamepads() {
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Gamepads::Pad* Gamepads::pad_with(SDL_JoystickID id) {
    for (Pad& pad : pads_)
        if (pad.id == id) return &pad;
    return nullptr;
}

void Gamepads::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    if (!active)
        for (Pad& pad : pads_) release_all(pad);
}

void Gamepads::button(Pad& pad, int button, bool down) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
    const std::size_t b = std::size_t(button);
    if (pad.pressed[b] == down || (down && !active_)) return;
    pad.pressed[b] = down;
    if (!down) {
        if (const uint8_t make = pad.sent[b]) sink_.key(make, false);
        pad.sent[b] = 0;
        return;
    }
    const bool in_play = sink_.in_play();
    const Bound& bound = (in_play ? play_ : menu_)[b];
    if (bound.pause) {
        sink_.pause();
        return;
    }
    if (bound.make_code == 0) return;
    if (bound.make_code == kScanF10 && in_play) {
        // A button is easily pressed by mistake: leaving play takes a second press.
        const auto now = std::chrono::steady_clock::now();
        if (!leave_asked_until_ || now > *leave_asked_until_) {
            leave_asked_until_ = now + kLeaveQuestion;
            sink_.tell("Press the button again to leave the game");
            return;
        }
        leave_asked_until_.reset();
    }
    pad.sent[b] = bound.make_code;
    sink_.key(bound.make_code, true);
}

void Gamepads::stick(Pad& pad) {
    const double x = pad.x / 32767.0, y = pad.y / 32767.0;
    const double reach = std::hypot(x, y);
    int across = 0, upright = 0;
    if (active_ && reach >= (pad.across || pad.upright ? release_ : press_)) {
        const double degrees = std::atan2(std::abs(y), std::abs(x)) * 180 / M_PI;
        if (degrees > kUprightFrom) upright = y < 0 ? -1 : 1;
        if (degrees < kAcrossUpTo) across = x < 0 ? -1 : 1;
    }
    auto move = [this](int& held, int now, uint8_t negative, uint8_t positive) {
        if (now == held) return;
        if (held != 0) sink_.key(held < 0 ? negative : positive, false);
        held = now;
        if (held != 0) sink_.key(held < 0 ? negative : positive, true);
    };
    move(pad.across, across, kScanLeft, kScanRight);
    move(pad.upright, upright, kScanUp, kScanDown);
}

void Gamepads::settle() {
    for (Pad& pad : pads_)
        if (pad.moved) {
            pad.moved = false;
            stick(pad);
        }
}

void Gamepads::release_all(Pad& pad) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) button(pad, b, false);
    pad.x = pad.y = 0;
    stick(pad);
}

bool Gamepads::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (pad_with(id))
                    SDL_GameControllerClose(c);  // opened twice: SDL counts the openings
                else
                    pads_.push_back({c, id});
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (Pad* pad = pad_with(event.cdevice.which)) {
                release_all(*pad);  // nothing stays held by a pad that is gone
                SDL_GameControllerClose(pad->controller);
                pads_.erase(pads_.begin() + (pad - pads_.data()));
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = pad_with(event.cbutton.which))
                button(*pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = pad_with(event.caxis.which)) {
                if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad->x = event.caxis.value;
                if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad->y = event.caxis.value;
                pad->moved = true;
            }
            return true;
        default:
            return false;
    }
}

}  // namespace zb
