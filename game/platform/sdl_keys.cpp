#include "game/platform/sdl_keys.h"

namespace zb {

uint8_t make_code_of(SDL_Scancode s) {
    // Letters: SDL orders them A..Z; the PC by keyboard rows.
    static constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return kLetters[s - SDL_SCANCODE_A];
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return uint8_t(2 + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return uint8_t(59 + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_ESCAPE:
            return 1;
        case SDL_SCANCODE_MINUS:
            return 12;
        case SDL_SCANCODE_EQUALS:
            return 13;
        case SDL_SCANCODE_BACKSPACE:
            return 14;
        case SDL_SCANCODE_TAB:
            return 15;
        case SDL_SCANCODE_LEFTBRACKET:
            return 26;
        case SDL_SCANCODE_RIGHTBRACKET:
            return 27;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return 28;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return 29;
        case SDL_SCANCODE_SEMICOLON:
            return 39;
        case SDL_SCANCODE_APOSTROPHE:
            return 40;
        case SDL_SCANCODE_GRAVE:
            return 41;
        case SDL_SCANCODE_LSHIFT:
            return 42;
        case SDL_SCANCODE_BACKSLASH:
            return 43;
        case SDL_SCANCODE_COMMA:
            return 51;
        case SDL_SCANCODE_PERIOD:
            return 52;
        case SDL_SCANCODE_SLASH:
            return 53;
        case SDL_SCANCODE_RSHIFT:
            return 54;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return 56;
        case SDL_SCANCODE_SPACE:
            return 57;
        case SDL_SCANCODE_CAPSLOCK:
            return 58;
        case SDL_SCANCODE_HOME:
            return 71;
        case SDL_SCANCODE_UP:
            return 72;
        case SDL_SCANCODE_PAGEUP:
            return 73;
        case SDL_SCANCODE_LEFT:
            return 75;
        case SDL_SCANCODE_RIGHT:
            return 77;
        case SDL_SCANCODE_END:
            return 79;
        case SDL_SCANCODE_DOWN:
            return 80;
        case SDL_SCANCODE_PAGEDOWN:
            return 81;
        case SDL_SCANCODE_INSERT:
            return 82;
        case SDL_SCANCODE_DELETE:
            return 83;
        case SDL_SCANCODE_F11:
            return 87;
        case SDL_SCANCODE_F12:
            return 88;
        default:
            return 0;
    }
}

}  // namespace zb
