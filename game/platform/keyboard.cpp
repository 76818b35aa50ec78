/*
 * Holds the table of keys and the state of the emulated keyboard. A press or a due repeat goes
 * through deliver, which sets the port and may add to the ring buffer; take empties the ring from
 * the other end. Press also records the key as the one that repeats, and advance_to, driven by
 * clock steps, delivers its repeats until that key is released or another press replaces it.
 */
#include "game/platform/keyboard.h"

#include <array>
#include <cctype>

#include "game/platform/scan_codes.h"
#include "game/platform/timing.h"

namespace zb {
namespace {

// Set-1 make codes of a PC keyboard with US layout. The first rows are the names key
// scripts know; the rest serve the window device and records of it.
constexpr std::array<KeyInfo, 79> kKeys{{
    {"Esc", kScanEsc, 27, 27},
    {"Space", kScanSpace, ' ', ' '},
    {"Enter", kScanEnter, 13, 13},
    {"F10", kScanF10, 0, 0},
    {"Up", kScanUp, 0, 0},
    {"Down", kScanDown, 0, 0},
    {"Left", kScanLeft, 0, 0},
    {"Right", kScanRight, 0, 0},
    {"A", kScanA, 'a', 'A'},
    {"B", kScanB, 'b', 'B'},
    {"C", kScanC, 'c', 'C'},
    {"D", kScanD, 'd', 'D'},
    {"E", kScanE, 'e', 'E'},
    {"F", kScanF, 'f', 'F'},
    {"G", kScanG, 'g', 'G'},
    {"H", kScanH, 'h', 'H'},
    {"I", kScanI, 'i', 'I'},
    {"J", kScanJ, 'j', 'J'},
    {"K", kScanK, 'k', 'K'},
    {"L", kScanL, 'l', 'L'},
    {"M", kScanM, 'm', 'M'},
    {"N", kScanN, 'n', 'N'},
    {"O", kScanO, 'o', 'O'},
    {"P", kScanP, 'p', 'P'},
    {"Q", kScanQ, 'q', 'Q'},
    {"R", kScanR, 'r', 'R'},
    {"S", kScanS, 's', 'S'},
    {"T", kScanT, 't', 'T'},
    {"U", kScanU, 'u', 'U'},
    {"V", kScanV, 'v', 'V'},
    {"W", kScanW, 'w', 'W'},
    {"X", kScanX, 'x', 'X'},
    {"Y", kScanY, 'y', 'Y'},
    {"Z", kScanZ, 'z', 'Z'},
    {"1", kScan1, '1', '!'},
    {"2", kScan2, '2', '@'},
    {"3", kScan3, '3', '#'},
    {"4", kScan4, '4', '$'},
    {"5", kScan5, '5', '%'},
    {"6", kScan6, '6', '^'},
    {"7", kScan7, '7', '&'},
    {"8", kScan8, '8', '*'},
    {"9", kScan9, '9', '('},
    {"0", kScan0, '0', ')'},
    {"F1", kScanF1, 0, 0},
    {"F2", kScanF2, 0, 0},
    {"F3", kScanF3, 0, 0},
    {"F4", kScanF4, 0, 0},
    {"F5", kScanF5, 0, 0},
    {"F6", kScanF6, 0, 0},
    {"F7", kScanF7, 0, 0},
    {"F8", kScanF8, 0, 0},
    {"F9", kScanF9, 0, 0},
    {"F11", kScanF11, 0, 0},
    {"F12", kScanF12, 0, 0},
    {"Backspace", kScanBackspace, 8, 8},
    {"Tab", kScanTab, 9, 0},
    {"Home", kScanHome, 0, 0},
    {"End", kScanEnd, 0, 0},
    {"PgUp", kScanPgUp, 0, 0},
    {"PgDn", kScanPgDn, 0, 0},
    {"Ins", kScanIns, 0, 0},
    {"Del", kScanDel, 0, 0},
    {"Minus", kScanMinus, '-', '_'},
    {"Equals", kScanEquals, '=', '+'},
    {"LeftBracket", kScanLeftBracket, '[', '{'},
    {"RightBracket", kScanRightBracket, ']', '}'},
    {"Semicolon", kScanSemicolon, ';', ':'},
    {"Quote", kScanQuote, '\'', '"'},
    {"Backquote", kScanBackquote, '`', '~'},
    {"Backslash", kScanBackslash, '\\', '|'},
    {"Comma", kScanComma, ',', '<'},
    {"Period", kScanPeriod, '.', '>'},
    {"Slash", kScanSlash, '/', '?'},
    {"LeftShift", kScanLeftShift, 0, 0, false},
    {"RightShift", kScanRightShift, 0, 0, false},
    {"Ctrl", kScanCtrl, 0, 0, false},
    {"Alt", kScanAlt, 0, 0, false},
    {"CapsLock", kScanCapsLock, 0, 0, false},
}};

}  // namespace

// The table is static, so this span and the pointers from the two lookups below stay valid for the
// whole run; key scripts store such pointers.
std::span<const KeyInfo> key_table() {
    return kKeys;
}

const KeyInfo* find_key(std::string_view name) {
    for (const KeyInfo& key : kKeys) {
        std::string_view n = key.name;
        bool same = n == name;
        // Case is ignored for one-character names only: "a" finds "A", but "esc" does not find
        // "Esc". The cast matters because toupper is undefined for negative char values.
        if (!same && n.size() == 1 && name.size() == 1)
            same = std::toupper(static_cast<unsigned char>(name[0])) == n[0];
        if (same) return &key;
    }
    return nullptr;
}

const KeyInfo* key_with_code(uint8_t make_code) {
    for (const KeyInfo& key : kKeys)
        if (key.make_code == make_code) return &key;
    return nullptr;
}

void Keyboard::deliver(uint8_t make_code, char character, bool buffered) {
    // Set before the buffer test, so the port shows the key even when the buffer is full or the
    // key is not a buffered one.
    port_ = make_code;
    if (!buffered || count_ == kBufferSize) return;  // a full buffer drops the key, as on a PC
    // The free slot lies count_ places after the oldest entry, wrapping at the end: with first_ 13
    // and count_ 4 it is (13 + 4) % 15 = 2.
    buffer_[(first_ + count_) % kBufferSize] = {character, make_code};
    ++count_;
}

namespace {

uint8_t shift_bit(uint8_t make_code) {
    // Left Shift is bit 1, right Shift bit 2, other keys 0, so press and release can apply the
    // result to shift_held_ without a test.
    return make_code == kScanLeftShift ? 1 : make_code == kScanRightShift ? 2 : 0;
}

}  // namespace

void Keyboard::press(uint8_t make_code, char character, int64_t step, bool buffered) {
    if (make_code == kScanCtrl) ctrl_held_ = true;
    if (make_code == kScanAlt) alt_held_ = true;
    shift_held_ |= shift_bit(make_code);
    // Keeps the low five bits, the same for both cases: 'a' (0x61) and 'A' (0x41) both give 1.
    if (ctrl_held_ && std::isalpha(static_cast<unsigned char>(character)))
        character = char(character & 0x1F);
    deliver(make_code, character, buffered);
    // The character is kept as converted, so repeats of Ctrl+A stay 1 even if Ctrl goes up first.
    // A new press takes over the repeat and starts the delay afresh.
    held_code_ = make_code;
    held_character_ = character;
    held_buffered_ = buffered;
    next_repeat_ = steps_to_seconds(step) + kTypematicDelay;
}

void Keyboard::release(uint8_t make_code) {
    if (make_code == kScanCtrl) ctrl_held_ = false;
    if (make_code == kScanAlt) alt_held_ = false;
    // Clears this key's bit only: with both Shifts down, 3 becomes 2 when the left goes up and
    // shift_held() stays true.
    shift_held_ &= uint8_t(~shift_bit(make_code));
    port_ = uint8_t(make_code | kScanReleased);
    // Letting go of an older key leaves the repeat of the newer one running; letting go of the
    // newer one does not bring the older one's back.
    if (make_code == held_code_) held_code_ = 0;
}

void Keyboard::advance_to(int64_t step) {
    const double now = steps_to_seconds(step);
    while (held_code_ != 0 && next_repeat_ <= now) {
        deliver(held_code_, held_character_, held_buffered_);
        // Counted from the time the repeat was due, not from now, so rounding to clock steps does
        // not slow the average rate.
        next_repeat_ += 1.0 / kTypematicRate;
    }
}

std::optional<BufferedKey> Keyboard::take() {
    if (count_ == 0) return std::nullopt;
    BufferedKey key = buffer_[first_];
    first_ = (first_ + 1) % kBufferSize;
    --count_;
    return key;
}

}  // namespace zb
