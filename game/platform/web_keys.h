// The page's keyboard: KeyboardEvent.code names of the keys the game can use, as SDL
// scancodes (the USB usage numbers, which the window device sees too), so that one table
// turns either into the PC's make codes and the settings name keys the same way everywhere.
#pragma once

#include <SDL.h>

#include <span>

namespace zb {

struct WebKey {
    const char* code;  // KeyboardEvent.code
    SDL_Scancode scancode;
    const char* sdl_name;  // the name zabrik.toml gives the key
};

std::span<const WebKey> web_keys();

}  // namespace zb
