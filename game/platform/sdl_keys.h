// The window's keyboard as a PC keyboard: SDL scancodes to set-1 make codes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace zb {

// 0 for keys a PC keyboard does not have.
uint8_t make_code_of(SDL_Scancode scancode);

}  // namespace zb
