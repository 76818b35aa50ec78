// Linked into a copy of zabrik for the gamepad test: plugs in one of SDL's virtual gamepads
// once the game has opened its window, and works it by the script in $ZB_VIRTUAL_PAD, one
// step a line:
//   WAIT_MS BUTTON        press BUTTON (an SDL gamepad button name) for 150 ms
//   WAIT_MS stick X Y     move the left stick to X, Y (-32768 to 32767)
//   WAIT_MS unplug        pull the pad out
//   WAIT_MS plug          plug it in again, every button up and the stick in the middle
// WAIT_MS is counted from the end of the step before, the first from when the window has the
// focus. The game itself is unchanged: this file
// only adds a thread that starts before main().
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

namespace {

void pause_ms(long ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Plugs a pad in; nullptr when SDL cannot make one.
SDL_Joystick* plug(int& index) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!pad) std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
    return pad;
}

void work_the_pad(std::string script) {
    // The game initialises gamepads while it opens its window, and SDL hands pad events only
    // to a window with the focus.
    for (int i = 0; i < 1000 && !SDL_WasInit(SDL_INIT_GAMECONTROLLER); ++i) pause_ms(10);
    for (int i = 0; i < 1000 && !SDL_GetKeyboardFocus(); ++i) pause_ms(10);
    pause_ms(300);
    int index = -1;
    SDL_Joystick* pad = plug(index);
    if (!pad) return;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long wait = 0;
        std::string what;
        if (!(words >> wait >> what)) continue;
        pause_ms(wait);
        if (what == "unplug") {
            SDL_JoystickClose(pad);
            SDL_JoystickDetachVirtual(index);
            continue;
        }
        if (what == "plug") {
            if (!(pad = plug(index))) return;
            continue;
        }
        if (what == "stick") {
            int x = 0, y = 0;
            words >> x >> y;
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x));
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, Sint16(y));
            continue;
        }
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(what.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID) {
            std::fprintf(stderr, "virtual pad: no button %s\n", what.c_str());
            continue;
        }
        SDL_JoystickSetVirtualButton(pad, button, 1);
        pause_ms(150);
        SDL_JoystickSetVirtualButton(pad, button, 0);
    }
}

const bool started = [] {
    if (const char* script = std::getenv("ZB_VIRTUAL_PAD"))
        std::thread(work_the_pad, std::string(script)).detach();
    return true;
}();

}  // namespace
