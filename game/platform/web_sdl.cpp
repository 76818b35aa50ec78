// The few SDL calls of the settings and of the gamepads, for the page, which links no SDL:
// host keys by the names the window device knows, gamepad buttons by SDL's mapping names, and
// a game controller that is the page's gamepad of that index (the web device hands Gamepads
// the Gamepad API's changes as SDL's controller events).
#include <SDL.h>
#include <strings.h>

#include <cstdint>

#include "game/platform/web_keys.h"

extern "C" {

SDL_Scancode SDL_GetScancodeFromName(const char* name) {
    if (!name) return SDL_SCANCODE_UNKNOWN;
    for (const zb::WebKey& key : zb::web_keys())
        if (strcasecmp(key.sdl_name, name) == 0) return key.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

SDL_GameControllerButton SDL_GameControllerGetButtonFromString(const char* name) {
    static constexpr const char* kNames[SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1] = {"a",
                                                                                 "b",
                                                                                 "x",
                                                                                 "y",
                                                                                 "back",
                                                                                 "guide",
                                                                                 "start",
                                                                                 "leftstick",
                                                                                 "rightstick",
                                                                                 "leftshoulder",
                                                                                 "rightshoulder",
                                                                                 "dpup",
                                                                                 "dpdown",
                                                                                 "dpleft",
                                                                                 "dpright"};
    if (!name) return SDL_CONTROLLER_BUTTON_INVALID;
    for (int b = 0; b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++b)
        if (strcasecmp(kNames[b], name) == 0) return SDL_GameControllerButton(b);
    return SDL_CONTROLLER_BUTTON_INVALID;
}

// A controller is its gamepad's index + 1, so that none is null.
SDL_GameController* SDL_GameControllerOpen(int index) {
    return reinterpret_cast<SDL_GameController*>(std::intptr_t(index) + 1);
}
SDL_Joystick* SDL_GameControllerGetJoystick(SDL_GameController* controller) {
    return reinterpret_cast<SDL_Joystick*>(controller);
}
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) {
    return SDL_JoystickID(reinterpret_cast<std::intptr_t>(joystick) - 1);
}
void SDL_GameControllerClose(SDL_GameController*) {}
int SDL_InitSubSystem(Uint32) {
    return 0;
}
void SDL_QuitSubSystem(Uint32) {}
void SDL_ClearError() {}

}  // extern "C"
