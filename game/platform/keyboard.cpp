#include "game/platform/keyboard.h"

#include <array>
#include <cctype>

#include "game/platform/timing.h"

namespace zb {
namespace {

// Set-1 make codes of a PC keyboard with US layout. The first rows are the names key
// scripts know; the rest serve the window device and records of it.
constexpr std::array<KeyInfo, 79> kKeys{{
    {"Esc", 1, 27, 27},
    {"Space", 57, ' ', ' '},
    {"Enter", 28, 13, 13},
    {"F10", 68, 0, 0},
    {"Up", 72, 0, 0},
    {"Down", 80, 0, 0},
    {"Left", 75, 0, 0},
    {"Right", 77, 0, 0},
    {"A", 30, 'a', 'A'},
    {"B", 48, 'b', 'B'},
    {"C", 46, 'c', 'C'},
    {"D", 32, 'd', 'D'},
    {"E", 18, 'e', 'E'},
    {"F", 33, 'f', 'F'},
    {"G", 34, 'g', 'G'},
    {"H", 35, 'h', 'H'},
    {"I", 23, 'i', 'I'},
    {"J", 36, 'j', 'J'},
    {"K", 37, 'k', 'K'},
    {"L", 38, 'l', 'L'},
    {"M", 50, 'm', 'M'},
    {"N", 49, 'n', 'N'},
    {"O", 24, 'o', 'O'},
    {"P", 25, 'p', 'P'},
    {"Q", 16, 'q', 'Q'},
    {"R", 19, 'r', 'R'},
    {"S", 31, 's', 'S'},
    {"T", 20, 't', 'T'},
    {"U", 22, 'u', 'U'},
    {"V", 47, 'v', 'V'},
    {"W", 17, 'w', 'W'},
    {"X", 45, 'x', 'X'},
    {"Y", 21, 'y', 'Y'},
    {"Z", 44, 'z', 'Z'},
    {"1", 2, '1', '!'},
    {"2", 3, '2', '@'},
    {"3", 4, '3', '#'},
    {"4", 5, '4', '$'},
    {"5", 6, '5', '%'},
    {"6", 7, '6', '^'},
    {"7", 8, '7', '&'},
    {"8", 9, '8', '*'},
    {"9", 10, '9', '('},
    {"0", 11, '0', ')'},
    {"F1", 59, 0, 0},
    {"F2", 60, 0, 0},
    {"F3", 61, 0, 0},
    {"F4", 62, 0, 0},
    {"F5", 63, 0, 0},
    {"F6", 64, 0, 0},
    {"F7", 65, 0, 0},
    {"F8", 66, 0, 0},
    {"F9", 67, 0, 0},
    {"F11", 87, 0, 0},
    {"F12", 88, 0, 0},
    {"Backspace", 14, 8, 8},
    {"Tab", 15, 9, 0},
    {"Home", 71, 0, 0},
    {"End", 79, 0, 0},
    {"PgUp", 73, 0, 0},
    {"PgDn", 81, 0, 0},
    {"Ins", 82, 0, 0},
    {"Del", 83, 0, 0},
    {"Minus", 12, '-', '_'},
    {"Equals", 13, '=', '+'},
    {"LeftBracket", 26, '[', '{'},
    {"RightBracket", 27, ']', '}'},
    {"Semicolon", 39, ';', ':'},
    {"Quote", 40, '\'', '"'},
    {"Backquote", 41, '`', '~'},
    {"Backslash", 43, '\\', '|'},
    {"Comma", 51, ',', '<'},
    {"Period", 52, '.', '>'},
    {"Slash", 53, '/', '?'},
    {"LeftShift", 42, 0, 0, false},
    {"RightShift", 54, 0, 0, false},
    {"Ctrl", 29, 0, 0, false},
    {"Alt", 56, 0, 0, false},
    {"CapsLock", 58, 0, 0, false},
}};

}  // namespace

std::span<const KeyInfo> key_table() {
    return kKeys;
}

const KeyInfo* find_key(std::string_view name) {
    for (const KeyInfo& key : kKeys) {
        std::string_view n = key.name;
        bool same = n == name;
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
    port_ = make_code;
    if (!buffered || count_ == kBufferSize) return;  // a full buffer drops the key, as on a PC
    buffer_[(first_ + count_) % kBufferSize] = {character, make_code};
    ++count_;
}

void Keyboard::press(uint8_t make_code, char character, int64_t step, bool buffered) {
    deliver(make_code, character, buffered);
    held_code_ = make_code;
    held_character_ = character;
    held_buffered_ = buffered;
    next_repeat_ = steps_to_seconds(step) + kTypematicDelay;
}

void Keyboard::release(uint8_t make_code) {
    port_ = uint8_t(make_code | 0x80);
    if (make_code == held_code_) held_code_ = 0;
}

void Keyboard::advance_to(int64_t step) {
    const double now = steps_to_seconds(step);
    while (held_code_ != 0 && next_repeat_ <= now) {
        deliver(held_code_, held_character_, held_buffered_);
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
