/*
 * Turns SDL controller events into presses and releases of keyboard make codes. Events enter
 * through handle(), which finds the pad by its instance id and passes the change to button() or
 * stick(); these compare it with the state kept for that pad and call the sink only when something
 * changed. Each pad has its own state, so two pads, or a d-pad and a stick, may press the same key
 * at once, and the receiver has to count the holders.
 */
#include "game/platform/sdl_gamepads.h"

#include <cstdlib>

namespace zb {
namespace {

// The left stick presses an arrow past half way and lets go under a quarter, so that a stick
// held near the edge does not flicker between pressed and released.
constexpr int kStickPress = 16384, kStickRelease = 8192;

uint8_t make_code_named(const char* name) {
    const KeyInfo* key = find_key(name);
    return key ? key->make_code : 0;
}

}  // namespace

Gamepads::Gamepads(const std::vector<ButtonBinding>& buttons, KeySink key) : key_(std::move(key)) {
    for (const ButtonBinding& b : buttons)
        if (b.button >= 0 && b.button < SDL_CONTROLLER_BUTTON_MAX)
            keys_[std::size_t(b.button)] = b.key ? b.key->make_code : 0;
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

void Gamepads::button(Pad& pad, int button, bool down) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
    bool& pressed = pad.pressed[std::size_t(button)];
    // A release goes out only after a press, which lets release_all() call this for every button.
    if (pressed == down) return;
    pressed = down;
    if (const uint8_t make = keys_[std::size_t(button)]) key_(make, down);
}

// Between the two thresholds the old direction stands: 20000 presses positive, 10000 keeps it,
// 8000 lets go. A value on the other side also lets go, even at -9000, which is too weak to press
// negative.
void Gamepads::stick(int& direction, int value, uint8_t negative, uint8_t positive) {
    int now = direction;
    if (std::abs(value) < kStickRelease || direction * value < 0) now = 0;
    if (value <= -kStickPress) now = -1;
    if (value >= kStickPress) now = 1;
    if (now == direction) return;
    // On a jump from one side to the other the old key goes up before the new one goes down.
    if (direction != 0) key_(direction < 0 ? negative : positive, false);
    direction = now;
    if (direction != 0) key_(direction < 0 ? negative : positive, true);
}

void Gamepads::release_all(Pad& pad) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) button(pad, b, false);
    // A value of 0 lies under the release threshold, so it lets go of whichever arrow is held.
    stick(pad.stick_x, 0, make_code_named("Left"), make_code_named("Right"));
    stick(pad.stick_y, 0, make_code_named("Up"), make_code_named("Down"));
}

bool Gamepads::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
                // In an added event `which` is a device index, while the other events carry the
                // instance id, so the id is asked for here.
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
                // The pointer is still good for the index, as release_all() leaves pads_ alone.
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
                if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                    stick(pad->stick_x, event.caxis.value, make_code_named("Left"),
                          make_code_named("Right"));
                if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                    stick(pad->stick_y, event.caxis.value, make_code_named("Up"),
                          make_code_named("Down"));
            }
            return true;
        default:
            return false;
    }
}

}  // namespace zb
