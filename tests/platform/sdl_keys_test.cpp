// The window's key map agrees with the key table of the scripts: every letter and digit key
// of SDL gives the make code the script name gives, and every named key can be typed.
#include <set>

#include "game/platform/keyboard.h"
#include "game/platform/sdl_keys.h"
#include "platform_fixture.h"

namespace {

TEST(SdlKeys, AgreeWithTheKeyTable) {
    for (int i = 0; i < 26; ++i) {
        const zb::KeyInfo* key = zb::find_key(std::string(1, char('A' + i)));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(zb::make_code_of(SDL_Scancode(SDL_SCANCODE_A + i)), key->make_code)
            << char('A' + i);
    }
    for (int i = 0; i < 10; ++i) {
        const char digit = i == 9 ? '0' : char('1' + i);
        EXPECT_EQ(zb::make_code_of(SDL_Scancode(SDL_SCANCODE_1 + i)),
                  zb::find_key(std::string(1, digit))->make_code)
            << digit;
    }
    struct Named {
        SDL_Scancode scancode;
        const char* name;
    } named[] = {
        {SDL_SCANCODE_ESCAPE, "Esc"}, {SDL_SCANCODE_SPACE, "Space"}, {SDL_SCANCODE_RETURN, "Enter"},
        {SDL_SCANCODE_F10, "F10"},    {SDL_SCANCODE_UP, "Up"},       {SDL_SCANCODE_DOWN, "Down"},
        {SDL_SCANCODE_LEFT, "Left"},  {SDL_SCANCODE_RIGHT, "Right"}, {SDL_SCANCODE_F12, "F12"},
    };
    for (const Named& n : named)
        EXPECT_EQ(zb::make_code_of(n.scancode), zb::find_key(n.name)->make_code) << n.name;

    // Every key the window passes on is a key of the table, so a record can name it.
    std::set<int> typed;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const uint8_t code = zb::make_code_of(SDL_Scancode(s));
        if (code != 0) {
            EXPECT_NE(zb::key_with_code(code), nullptr) << "make code " << int(code);
        }
        typed.insert(code);
    }
    for (const zb::KeyInfo& key : zb::key_table())
        EXPECT_TRUE(typed.count(key.make_code)) << key.name << " cannot be typed";
    EXPECT_EQ(zb::make_code_of(SDL_SCANCODE_APPLICATION), 0);
}

}  // namespace
