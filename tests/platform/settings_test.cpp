// zabrik.toml into the options: the window, more keys, gamepad buttons; and the default file.
#include "game/platform/settings.h"

#include <SDL.h>

#include <sstream>

#include "game/platform/options.h"
#include "platform_fixture.h"

namespace {

// Checks how the text of a settings file, and then the command line, becomes options. read() puts
// the text in a scratch directory, loads it, fills an Options that starts from the built-in
// defaults and returns it with the warnings raised on the way. The tests compare that result with
// expected values or with a fresh Options. Button bindings sit in two lists, one for play and one
// for menus, and the lookup helpers search one of them at a time.
struct Read {
    zb::Options options;
    std::string warnings;
};

Read read(const zbtest::ScratchDir& dir, const std::string& text) {
    Read r;
    std::ostringstream warnings;
    // The write runs as an argument of the constructor, so the file already exists when load is
    // called with the default text.
    zb::SettingsFile file(dir.write("zabrik.toml", text), "zabrik", warnings);
    file.load(zb::kDefaultSettings);
    zb::read_settings(file, r.options);
    // Copied only after both load and read_settings, so a warning from either step is included.
    r.warnings = warnings.str();
    return r;
}

// Returns the first match, or null when the button has no binding. The pointer goes into the
// caller's vector and is good only while that vector lives unchanged.
const zb::ButtonBinding* binding(const std::vector<zb::ButtonBinding>& bindings,
                                 SDL_GameControllerButton button) {
    for (const zb::ButtonBinding& b : bindings)
        if (b.button == button) return &b;
    return nullptr;
}

// Searches the play list unless menu is true. Null can mean no binding or a binding without a key,
// so tests of the pause flag use binding() instead.
const zb::KeyInfo* button_key(const zb::Options& o, SDL_GameControllerButton button,
                              bool menu = false) {
    const zb::ButtonBinding* b =
        binding(menu ? o.controls.menu_buttons : o.controls.buttons, button);
    return b ? b->key : nullptr;
}

// The file a first start writes reads back to exactly the built-in defaults.
TEST(Settings, TheDefaultFileMeansTheDefaults) {
    zbtest::ScratchDir dir;
    const Read r = read(dir, zb::kDefaultSettings);
    EXPECT_EQ(r.warnings, "");
    // A fresh Options holds the defaults set in code. Changing one of the values compared here
    // means changing the default text as well.
    const zb::Options defaults;
    EXPECT_EQ(r.options.scale, defaults.scale);
    EXPECT_EQ(r.options.width, 0);
    EXPECT_EQ(r.options.fullscreen, defaults.fullscreen);
    EXPECT_EQ(r.options.aspect, defaults.aspect);
    EXPECT_EQ(r.options.scaling, defaults.scaling);
    EXPECT_EQ(r.options.display, defaults.display);
    EXPECT_EQ(r.options.pause_when_unfocused, true);
    EXPECT_FALSE(r.options.position);
    EXPECT_EQ(r.options.controls.stick_dead_zone, 25);
    EXPECT_TRUE(r.options.controls.keys.empty());
    // The lists are compared index by index, so the order of the bindings counts too. The size
    // check comes first and stops the test before the loop could run past the shorter list.
    for (const bool menu : {false, true}) {
        const auto& got = menu ? r.options.controls.menu_buttons : r.options.controls.buttons;
        const auto& want = menu ? defaults.controls.menu_buttons : defaults.controls.buttons;
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].button, want[i].button);
            EXPECT_EQ(got[i].key, want[i].key);
            EXPECT_EQ(got[i].pause, want[i].pause);
        }
    }
    // Title, menu, help, play, restart, pause and quit without a keyboard: A confirms in the
    // menu and jumps in play; Start pauses play; the guide button, which systems take for
    // themselves, is free.
    for (const char* needed : {"Up", "Space", "Esc", "F10", "Down", "Left", "Right"}) {
        bool bound = false;
        // Keys are compared as pointers, so a binding must hold the very entry find_key returns.
        // One button carrying the key is enough.
        for (const zb::ButtonBinding& b : defaults.controls.buttons)
            bound |= b.key == zb::find_key(needed);
        EXPECT_TRUE(bound) << needed;
    }
    EXPECT_EQ(button_key(defaults, SDL_CONTROLLER_BUTTON_A, true), zb::find_key("Space"));
    EXPECT_EQ(button_key(defaults, SDL_CONTROLLER_BUTTON_A), zb::find_key("Up"));
    EXPECT_TRUE(binding(defaults.controls.buttons, SDL_CONTROLLER_BUTTON_START)->pause);
    EXPECT_EQ(button_key(defaults, SDL_CONTROLLER_BUTTON_GUIDE), nullptr);
}

TEST(Settings, WindowKeysAndButtonsAreRead) {
    zbtest::ScratchDir dir;
    const Read r = read(dir,
                        "[window]\nscale = 2\nsize = [1000, 750]\nfullscreen = true\n"
                        "aspect = false\nscaling = \"integer\"\ndisplay = 1\n"
                        "position = [-10, 20]\npause_when_unfocused = false\n"
                        "[keys]\nUp = [\"W\", \"Keypad 8\"]\nRight = \"D\"\n"
                        "[gamepad]\na = \"Space\"\nx = \"\"\nleftstick = \"Up\"\n"
                        "back = \"Pause\"\nstick_dead_zone = 40\n"
                        "[gamepad.menu]\nb = \"Esc\"\n");
    EXPECT_EQ(r.warnings, "");
    EXPECT_EQ(r.options.scale, 2);
    EXPECT_EQ(r.options.width, 1000);
    EXPECT_EQ(r.options.height, 750);
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_FALSE(r.options.aspect);
    EXPECT_EQ(r.options.scaling, zb::Scaling::Integer);
    EXPECT_EQ(r.options.display, 1);
    // Looks up by the key of the computer and gives the game key it stands for, or null if it is
    // not bound.
    auto bound_to = [&](SDL_Scancode host) -> const zb::KeyInfo* {
        for (const zb::HostKeyBinding& b : r.options.controls.keys)
            if (b.host == host) return b.key;
        return nullptr;
    };
    // Each computer key is a binding of its own: the list for Up gives two and the single string
    // for Right gives one, which makes three.
    EXPECT_EQ(r.options.controls.keys.size(), 3u);
    EXPECT_EQ(bound_to(SDL_SCANCODE_W), zb::find_key("Up"));
    EXPECT_EQ(bound_to(SDL_SCANCODE_KP_8), zb::find_key("Up"));
    EXPECT_EQ(bound_to(SDL_SCANCODE_D), zb::find_key("Right"));
    EXPECT_EQ(button_key(r.options, SDL_CONTROLLER_BUTTON_A), zb::find_key("Space"));
    EXPECT_EQ(button_key(r.options, SDL_CONTROLLER_BUTTON_X), nullptr);
    EXPECT_EQ(button_key(r.options, SDL_CONTROLLER_BUTTON_LEFTSTICK), zb::find_key("Up"));
    EXPECT_TRUE(binding(r.options.controls.buttons, SDL_CONTROLLER_BUTTON_BACK)->pause);
    EXPECT_EQ(button_key(r.options, SDL_CONTROLLER_BUTTON_B, true), zb::find_key("Esc"));
    // [gamepad.menu] names only b, so A keeps its default menu key: setting one button leaves the
    // others of the list alone.
    EXPECT_EQ(button_key(r.options, SDL_CONTROLLER_BUTTON_A, true), zb::find_key("Space"));
    EXPECT_EQ(r.options.controls.stick_dead_zone, 40);
    EXPECT_FALSE(r.options.pause_when_unfocused);
    EXPECT_EQ(r.options.position, (std::pair{-10, 20}));
    EXPECT_EQ(r.options.display_source, dir.path("zabrik.toml") + ":7");
}

// Whatever cannot be read warns on one line naming its line and keeps the default; the rest
// of the file still counts.
TEST(Settings, WhatCannotBeReadWarnsAndKeepsTheDefault) {
    zbtest::ScratchDir dir;
    struct Case {
        const char* text;
        const char* warning;  // after "PATH:"
    } cases[] = {
        {"[window]\ndisplay = 2\nscaling = \"smooth\"\n", "3: scaling wants"},
        {"[window]\ndisplay = 2\nsize = [10, 10]\n", "3: size wants [WIDTH, HEIGHT]"},
        {"[window]\nsize = \"big\"\ndisplay = 2\n", "2: size wants"},
        {"[window]\ndisplay = 2\n\n[keys]\nJump = \"W\"\n", "5: 'Jump' is not a key of the game"},
        {"[keys]\nUp = [\"W\", \"NoSuchKey\"]\n[window]\ndisplay = 2\n",
         "2: not a key name of this computer"},
        {"[gamepad]\nz = \"Up\"\n[window]\ndisplay = 2\n", "2: 'z' is not a gamepad button"},
        {"[gamepad]\na = \"Jump\"\n[window]\ndisplay = 2\n", "2: a wants a key of the game"},
        {"[window]\nscale = 0\ndisplay = 2\n", "2: scale wants a whole number from 1 to 16"},
        {"[window]\nscal = 2\ndisplay = 2\n", "2: 'scal' is not a setting of [window]"},
        {"[windows]\nscale = 2\n[window]\ndisplay = 2\n", "1: 'windows' is not a part of"},
        {"keys = 3\n[window]\ndisplay = 2\n", "1: keys wants to be a [table]"},
        {"[keys]\nUp = \"F12\"\n[window]\ndisplay = 2\n",
         "2: 'F12' is the window's own key; it cannot stand for Up"},
        {"[gamepad]\nstick_dead_zone = 100\n[window]\ndisplay = 2\n",
         "2: stick_dead_zone wants a whole number from 5 to 90"},
        {"[gamepad.menu]\nstick_dead_zone = 20\n[window]\ndisplay = 2\n",
         "2: 'stick_dead_zone' is not a gamepad button"},
        {"[window]\nposition = [1]\ndisplay = 2\n", "2: position wants [X, Y]"},
    };
    for (const Case& c : cases) {
        const Read r = read(dir, c.text);
        const std::string want = "zabrik: " + dir.path("zabrik.toml") + ":" + c.warning;
        // rfind with position 0 can match only at the very start, so a result of 0 means the
        // warning begins with this text.
        EXPECT_EQ(r.warnings.rfind(want, 0), 0u) << r.warnings;
        // The first newline must also be the last character, which allows exactly one line. With
        // no warnings at all both sides would be npos and agree, so it is the check above that
        // demands one.
        EXPECT_EQ(r.warnings.find('\n'), r.warnings.size() - 1) << r.warnings;
        EXPECT_EQ(r.options.display, 2) << c.text;
        EXPECT_EQ(r.options.scaling, zb::Scaling::Sharp);
        EXPECT_EQ(r.options.width, 0);
        // No case gives a valid scale: 0 is out of range, and the 2 under the unknown part
        // [windows] must not reach the window, so the default 3 stays.
        EXPECT_EQ(r.options.scale, 3);
        EXPECT_EQ(button_key(r.options, SDL_CONTROLLER_BUTTON_A), zb::find_key("Up"));
    }
}

// Options on the command line go over the file's values; --scale over a remembered size.
TEST(Settings, OptionsWinOverTheFile) {
    zbtest::ScratchDir dir;
    const Read r = read(dir, "[window]\nsize = [1000, 750]\nfullscreen = true\n");
    const char* argv[] = {"zabrik", "--windowed", "--scale", "2", "--scaling", "nearest"};
    std::ostringstream out, err;
    // The options read from the file go in as the starting values, and the arguments change them.
    // The count 6 includes the program name and must follow any change to argv.
    const zb::ParsedOptions p = zb::parse_options(6, argv, out, err, r.options);
    ASSERT_TRUE(p.run) << err.str();
    EXPECT_FALSE(p.options.fullscreen);
    EXPECT_EQ(p.options.scale, 2);
    // The file had set the width to 1000; --scale puts it back to 0, the value it has when no size
    // is given, so the old size cannot override the new scale.
    EXPECT_EQ(p.options.width, 0);
    EXPECT_EQ(p.options.scaling, zb::Scaling::Nearest);
}

}  // namespace
