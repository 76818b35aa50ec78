// Gamepads through SDL's game controller API, plugged in and out while the game runs: the
// d-pad and the left stick are the arrow keys, the buttons the game's keys they are bound to.
// What a pad gives arrives as key presses and releases of the PC keyboard.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/platform/settings.h"

namespace zb {

class Gamepads {
  public:
    // `key(make_code, down)` is called for every press and release a pad makes.
    using KeySink = std::function<void(uint8_t make_code, bool down)>;

    Gamepads(const std::vector<ButtonBinding>& buttons, KeySink key);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // True when the event was a gamepad's.
    bool handle(const SDL_Event& event);

  private:
    struct Pad {
        SDL_GameController* controller;
        SDL_JoystickID id;
        std::array<bool, SDL_CONTROLLER_BUTTON_MAX> pressed{};
        int stick_x = 0, stick_y = 0;  // -1, 0, 1: the left stick's direction on each axis
    };

    Pad* pad_with(SDL_JoystickID id);
    void button(Pad& pad, int button, bool down);
    void stick(int& direction, int value, uint8_t negative, uint8_t positive);
    void release_all(Pad& pad);

    std::array<uint8_t, SDL_CONTROLLER_BUTTON_MAX> keys_{};  // make code per button, 0 none
    KeySink key_;
    std::vector<Pad> pads_;
};

}  // namespace zb
