// Gamepads through SDL's game controller API, plugged in and out while the game runs: the
// d-pad and the left stick are the arrow keys, the buttons the game's keys they are bound to,
// in play and, where the menu bindings say otherwise, on the title, the menu and the help.
// What a pad gives arrives as key presses and releases of the PC keyboard; a button bound to
// Pause pauses the window instead, and one that leaves play (F10) asks first.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/platform/settings.h"

namespace zb {

class Gamepads {
  public:
    struct Sink {
        std::function<void(uint8_t make_code, bool down)> key;  // every press and release
        std::function<void()> pause;                            // a Pause button pressed
        std::function<bool()> in_play;                          // which bindings hold now
        std::function<void(const std::string&)> tell;           // a question for the player
    };

    Gamepads(const Controls& controls, Sink sink);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Reads the pads, and pads plugged in or out, into SDL's queue as events.
    void update() { SDL_GameControllerUpdate(); }
    bool attached() const { return !pads_.empty(); }
    // True when the event was a gamepad's.
    bool handle(const SDL_Event& event);
    // After a batch of events: the sticks that moved press and let go. A stick's two axes
    // come as two events; taken one by one, a diagonal let go would pass through straight up.
    void settle();
    // Inactive (the window has no focus), a pad presses nothing and lets go of all it held.
    void set_active(bool active);

  private:
    struct Bound {
        uint8_t make_code = 0;  // 0: nothing
        bool pause = false;
    };
    using Bindings = std::array<Bound, SDL_CONTROLLER_BUTTON_MAX>;
    struct Pad {
        SDL_GameController* controller;
        SDL_JoystickID id;
        std::array<uint8_t, SDL_CONTROLLER_BUTTON_MAX> sent{};  // make code each button holds
        std::array<bool, SDL_CONTROLLER_BUTTON_MAX> pressed{};
        int x = 0, y = 0;             // the left stick, -32768 to 32767
        int across = 0, upright = 0;  // -1, 0, 1: the arrows the stick holds
        bool moved = false;
    };

    Pad* pad_with(SDL_JoystickID id);
    void button(Pad& pad, int button, bool down);
    void stick(Pad& pad);
    void release_all(Pad& pad);

    Bindings play_{}, menu_{};
    double press_, release_;  // the stick's reach, from 0 to 1, that presses and that lets go
    Sink sink_;
    bool active_ = true;
    std::optional<std::chrono::steady_clock::time_point> leave_asked_until_;
    std::vector<Pad> pads_;
};

}  // namespace zb
