/*
 * Turns an SDL key position into the one-byte set-1 make code of the same key on a PC keyboard.
 * Runs of keys that both sides number in the same order are answered by arithmetic, letters by a
 * table, and the rest by a switch that ends in 0 for no match. It keeps no state, so calls may
 * come in any order.
 */
#include "game/platform/sdl_keys.h"

#include "game/platform/scan_codes.h"

namespace zb {

uint8_t make_code_of(SDL_Scancode s) {
    // Letters: SDL orders them A..Z; the PC by keyboard rows.
    static constexpr uint8_t kLetters[26] = {kScanA, kScanB, kScanC, kScanD, kScanE, kScanF, kScanG,
                                             kScanH, kScanI, kScanJ, kScanK, kScanL, kScanM, kScanN,
                                             kScanO, kScanP, kScanQ, kScanR, kScanS, kScanT, kScanU,
                                             kScanV, kScanW, kScanX, kScanY, kScanZ};
    // The range test keeps the index within 0..25: SDL_SCANCODE_C is two past A, so it reads entry
    // 2, kScanC.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return kLetters[s - SDL_SCANCODE_A];
    // SDL puts 0 after 9, as the PC's digit row does, so this range holds ten keys: 5 is kScan1 +
    // 4 and 0 is kScan1 + 9.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return uint8_t(kScan1 + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10)
        return uint8_t(kScanF1 + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_ESCAPE:
            return kScanEsc;
        case SDL_SCANCODE_MINUS:
            return kScanMinus;
        case SDL_SCANCODE_EQUALS:
            return kScanEquals;
        case SDL_SCANCODE_BACKSPACE:
            return kScanBackspace;
        case SDL_SCANCODE_TAB:
            return kScanTab;
        case SDL_SCANCODE_LEFTBRACKET:
            return kScanLeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return kScanRightBracket;
        // The keypad's Enter shares the main key's code: in set 1 only a prefix byte tells them
        // apart, and a single byte is returned here.
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return kScanEnter;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return kScanCtrl;
        case SDL_SCANCODE_SEMICOLON:
            return kScanSemicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return kScanQuote;
        case SDL_SCANCODE_GRAVE:
            return kScanBackquote;
        case SDL_SCANCODE_LSHIFT:
            return kScanLeftShift;
        case SDL_SCANCODE_BACKSLASH:
            return kScanBackslash;
        case SDL_SCANCODE_COMMA:
            return kScanComma;
        case SDL_SCANCODE_PERIOD:
            return kScanPeriod;
        case SDL_SCANCODE_SLASH:
            return kScanSlash;
        // Unlike Ctrl and Alt, the two Shift keys have separate make codes in set 1.
        case SDL_SCANCODE_RSHIFT:
            return kScanRightShift;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return kScanAlt;
        case SDL_SCANCODE_SPACE:
            return kScanSpace;
        case SDL_SCANCODE_CAPSLOCK:
            return kScanCapsLock;
        case SDL_SCANCODE_HOME:
            return kScanHome;
        case SDL_SCANCODE_UP:
            return kScanUp;
        case SDL_SCANCODE_PAGEUP:
            return kScanPgUp;
        case SDL_SCANCODE_LEFT:
            return kScanLeft;
        case SDL_SCANCODE_RIGHT:
            return kScanRight;
        case SDL_SCANCODE_END:
            return kScanEnd;
        case SDL_SCANCODE_DOWN:
            return kScanDown;
        case SDL_SCANCODE_PAGEDOWN:
            return kScanPgDn;
        case SDL_SCANCODE_INSERT:
            return kScanIns;
        case SDL_SCANCODE_DELETE:
            return kScanDel;
        // F11 and F12 stand outside the range above because their set-1 codes do not follow on
        // from F10's.
        case SDL_SCANCODE_F11:
            return kScanF11;
        case SDL_SCANCODE_F12:
            return kScanF12;
        default:
            return 0;
    }
}

}  // namespace zb
