// The PC keyboard as the game sees it: a port that holds the byte delivered last and a
// 15-key buffer of characters. Both devices feed it at clock steps; typematic repeat of the
// key pressed last is driven by the same clock, so a replayed script repeats exactly as the
// live keys did.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zb {

// A key of the key table: its name in key scripts, set-1 make code and characters.
struct KeyInfo {
    const char* name;
    uint8_t make_code;
    char plain;  // 0 = no character: the buffer gets code 0 and the make code
    char shifted;
    bool buffered = true;  // false: Shift, Ctrl, Alt, Caps Lock reach the port only
};

std::span<const KeyInfo> key_table();
const KeyInfo* find_key(std::string_view name);  // letters in either case
const KeyInfo* key_with_code(uint8_t make_code);

// One entry of the key buffer.
struct BufferedKey {
    char character;  // 0 for keys without one
    uint8_t make_code;
};

class Keyboard {
  public:
    // The BIOS ring has 16 slots; one always stays free to tell full from empty.
    static constexpr int kBufferSize = 15;

    // At clock step `step`: the make code reaches the port and, for a buffered key, the
    // character the buffer; with Ctrl held a letter gives its control character (Ctrl+A 1).
    void press(uint8_t make_code, char character, int64_t step, bool buffered = true);
    void release(uint8_t make_code);
    // Delivers the typematic repeats that fall due up to the start of `step`.
    void advance_to(int64_t step);

    std::optional<BufferedKey> take();
    uint8_t port() const { return port_; }
    // Whether a Shift key or Alt is down now, for programs with keys of their own (the game
    // reads the port and the buffer only).
    bool shift_held() const { return shift_held_ != 0; }
    bool alt_held() const { return alt_held_; }
    bool buffer_empty() const { return count_ == 0; }
    bool repeating() const { return held_code_ != 0; }

  private:
    void deliver(uint8_t make_code, char character, bool buffered);

    uint8_t port_ = 0;
    BufferedKey buffer_[kBufferSize]{};
    int first_ = 0, count_ = 0;
    uint8_t held_code_ = 0;  // the key pressed last while it is held, else 0
    char held_character_ = 0;
    bool held_buffered_ = true;
    double next_repeat_ = 0;  // seconds since step 0
    bool ctrl_held_ = false;
    uint8_t shift_held_ = 0;  // a bit for each Shift key
    bool alt_held_ = false;
};

}  // namespace zb
