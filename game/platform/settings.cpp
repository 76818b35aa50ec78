/*
 * Turns the settings file into Options, and the window's changes back into settings. read_settings
 * first names the entries it does not know, then reads [window], [keys] and [gamepad] in turn; a
 * bad value gets a warning and is passed over, so reading goes on. run_zabrik calls it on fresh
 * Options, parses the command line again over the result, and calls remember_window once the game
 * has ended.
 */
#include "game/platform/settings.h"

#include <SDL.h>

#include <optional>
#include <utility>

#include "common/xdg_dirs.h"
#include "game/platform/options.h"
#include "game/platform/platform.h"
#include "game/platform/view_fit.h"

namespace zb {

// run_zabrik hands this text to SettingsFile::load. Its # lines speak to the player, so notes for
// maintainers stay outside the string. The button values repeat kDefaultButtons and
// kDefaultMenuButtons; a change to one belongs in the other as well.
const char* const kDefaultSettings =
    R"(# Zabrik's settings. An option on the command line wins over a setting for that run only;
# what you change in the window (Alt+Enter, its size and place) is written back here when the
# game ends. A setting the game does not know is named, with its line, when it starts.

[window]
# The window's size in multiples of the picture (320 x 240 at 4:3, 320 x 200 without).
scale = 3
# Or its size in pixels, which wins over scale: size = [960, 720]
# Where the window's corner goes on the screen; without it the window is centred:
# position = [100, 50]
# Start in fullscreen (Alt+Enter switches).
fullscreen = false
# true: the 4:3 picture of a PC monitor; false: square pixels.
aspect = true
# "sharp": as large as the window allows, every pixel the same size, smoothed only where
#   pixels meet;
# "integer": every pixel the same whole number of screen pixels, black bars around; with
#   aspect = true pixels of 5 x 6 where they fit, else the shape nearest 4:3, never farther
#   from it than square pixels;
# "nearest": the largest whole multiple of 320 x 240 (320 x 200 without aspect) that fits,
#   unsmoothed: at 4:3 some rows are a screen pixel taller than others.
scaling = "sharp"
# The display the window opens on, 0 for the first.
display = 0
# Pause while the window is not the one you type into. The Pause key pauses at any time.
pause_when_unfocused = true

[keys]
# More keys of this computer for the keys the game reads, besides the usual ones. The game's
# keys: Left, Right, Up, Down, Space, Enter, Esc, F10 (and the letters and digits); this
# computer's keys by their SDL names ("W", "Keypad 8", "Left Shift", "Return"). F12, Pause
# and Alt are the window's own.
# Left = ["A", "Keypad 4"]
# Right = ["D", "Keypad 6"]
# Up = ["W", "Keypad 8"]
# Down = ["S", "Keypad 2"]

[gamepad]
# In play. The d-pad and the left stick are the arrow keys. Buttons give the game's keys,
# "Pause" pauses, "" is none; a button for F10 asks before it leaves the game. Buttons: a, b,
# x, y, back, guide, start, leftstick, rightstick, leftshoulder, rightshoulder.
a = "Up"
b = "Space"
x = "Space"
y = "Up"
start = "Pause"
back = "Esc"
leftshoulder = "Esc"
rightshoulder = "F10"
guide = ""
# How far the stick leans before it presses an arrow, in per cent of its reach. Up (a jump)
# and down take a lean steeper than 60 degrees from the horizontal.
stick_dead_zone = 25

[gamepad.menu]
# On the title, in the menu and on the help screen, over the buttons of play.
a = "Space"
start = "Space"
)";

namespace {

// The key is kept as text, which lets the tables be constexpr; binding looks it up when
// default_controls runs.
struct DefaultButton {
    SDL_GameControllerButton button;
    const char* key;  // a key of the game, "Pause", or "" for none
};

// Holds the d-pad too, which the settings text mentions but does not list as entries. A file can
// still rebind it, since read_buttons takes the button names SDL knows, such as dpup.
constexpr DefaultButton kDefaultButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "Up"},
    {SDL_CONTROLLER_BUTTON_B, "Space"},
    {SDL_CONTROLLER_BUTTON_X, "Space"},
    {SDL_CONTROLLER_BUTTON_Y, "Up"},
    {SDL_CONTROLLER_BUTTON_START, "Pause"},
    {SDL_CONTROLLER_BUTTON_BACK, "Esc"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Esc"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "F10"},
    {SDL_CONTROLLER_BUTTON_GUIDE, ""},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "Up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Right"},
};
// Just the buttons that differ in menus: A is Up in play and Space here, Start is Pause in play
// and Space here.
constexpr DefaultButton kDefaultMenuButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "Space"},
    {SDL_CONTROLLER_BUTTON_START, "Space"},
};

const char* const kSection = "window";
const char* const kPause = "Pause";
// warn_unknown accepts only the names in these two lists, so a new table or [window] setting must
// be added here too, or a correct file draws a warning.
constexpr const char* kTables[] = {"window", "keys", "gamepad"};
constexpr const char* kWindowSettings[] = {"scale",  "size",    "position", "fullscreen",
                                           "aspect", "scaling", "display",  "pause_when_unfocused"};

template <std::size_t N>
bool is_one_of(std::string_view name, const char* const (&names)[N]) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

ButtonBinding binding(SDL_GameControllerButton button, std::string_view key) {
    return {button, find_key(key), key == kPause};
}

// Sets (or adds) the binding of `button` in `bindings`.
void rebind(std::vector<ButtonBinding>& bindings, const ButtonBinding& b) {
    // Replacing in place keeps one entry to a button: with the default a = "Up", a file's a =
    // "Space" changes that entry instead of adding a rival to it.
    for (ButtonBinding& there : bindings)
        if (there.button == b.button) {
            there = b;
            return;
        }
    bindings.push_back(b);
}

// What the file holds that the game does not read: a misspelt setting is named, not ignored.
void warn_unknown(SettingsFile& file) {
    // Checks the top level and [window] only; read_keys and read_buttons name their own unknown
    // entries. The else keeps one entry from drawing two warnings: colour = 3 is reported as
    // unknown, window = 3 as not a table.
    for (auto&& [name, value] : file.root()) {
        if (!is_one_of(name.str(), kTables))
            file.warn(name.source(), "'" + std::string(name.str()) +
                                         "' is not a part of the settings (window, keys, gamepad)");
        else if (!value.is_table())
            file.warn(name.source(), std::string(name.str()) + " wants to be a [table]");
    }
    if (const toml::table* window = file.table(kSection))
        for (auto&& [name, value] : *window)
            if (!is_one_of(name.str(), kWindowSettings))
                file.warn(name.source(),
                          "'" + std::string(name.str()) + "' is not a setting of [window]");
}

void read_keys(SettingsFile& file, Controls& controls) {
    const toml::table* keys = file.table("keys");
    if (!keys) return;
    for (auto&& [name, value] : *keys) {
        // An unknown game key drops its whole list; an unknown host key, below, drops only itself.
        const KeyInfo* key = find_key(name.str());
        if (!key) {
            file.warn(name.source(), "'" + std::string(name.str()) + "' is not a key of the game");
            continue;
        }
        // A named copy: clang before 16 cannot capture a structured binding.
        const std::string key_name(name.str());
        auto bind = [&](const toml::node& host) {
            const auto* host_name = host.as_string();
            // A value that is not a string becomes UNKNOWN too, so the later branches can use
            // host_name without a null test.
            const SDL_Scancode code = host_name ? SDL_GetScancodeFromName(host_name->get().c_str())
                                                : SDL_SCANCODE_UNKNOWN;
            if (code == SDL_SCANCODE_UNKNOWN)
                file.warn(host.source(), "not a key name of this computer");
            else if (is_window_key(code))
                file.warn(host.source(), "'" + host_name->get() +
                                             "' is the window's own key; it cannot stand for " +
                                             key_name);
            else
                controls.keys.push_back({code, key});
        };
        // Left = "A" and Left = ["A"] do the same. Bindings add up: one host key under two game
        // keys makes two entries.
        if (const toml::array* hosts = value.as_array())
            for (const toml::node& host : *hosts) bind(host);
        else
            bind(value);
    }
}

// The buttons of one table: [gamepad] for play, [gamepad.menu] over them.
void read_buttons(SettingsFile& file, const toml::table& buttons,
                  std::vector<ButtonBinding>& bindings, bool menu) {
    for (auto&& [name, value] : buttons) {
        const std::string button_name(name.str());
        // These two belong to [gamepad] but are no buttons; read_gamepad reads them itself. In
        // [gamepad.menu] they get the usual warning.
        if (!menu && (button_name == "stick_dead_zone" || button_name == "menu")) continue;
        const SDL_GameControllerButton button =
            SDL_GameControllerGetButtonFromString(button_name.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID) {
            file.warn(name.source(), "'" + button_name + "' is not a gamepad button");
            continue;
        }
        const auto* key_name = value.as_string();
        const std::string key = key_name ? key_name->get() : "";
        // key is "" both for a = "" and for a = 5, so key_name has to be tested as well: the first
        // is a valid "none", the second gets a warning and leaves the binding as it was.
        if (!key_name || (!find_key(key) && !key.empty() && key != kPause)) {
            file.warn(value.source(), button_name + " wants a key of the game, \"Pause\", or \"\"");
            continue;
        }
        rebind(bindings, binding(button, key));
    }
}

void read_gamepad(SettingsFile& file, Controls& controls) {
    if (const auto v = file.integer("gamepad", "stick_dead_zone", 5, 90))
        controls.stick_dead_zone = int(*v);
    const toml::table* pad = file.table("gamepad");
    if (!pad) return;
    read_buttons(file, *pad, controls.buttons, false);
    // In TOML [gamepad.menu] is an entry of the [gamepad] table, so it is found through pad.
    if (const toml::node* menu = pad->get("menu")) {
        if (const toml::table* t = menu->as_table())
            read_buttons(file, *t, controls.menu_buttons, true);
        else
            file.warn(menu->source(), "menu wants to be a [gamepad.menu] table");
    }
}

// [X, Y] whole numbers from `low` (X) and `low_y` (Y) to `high`; nothing (with a warning)
// for anything else.
std::optional<std::pair<int, int>> pair_of(SettingsFile& file, const char* key, int64_t low,
                                           int64_t low_y, int64_t high, const char* wanted) {
    const toml::table* window = file.table(kSection);
    const toml::node* node = window ? window->get(key) : nullptr;
    if (!node) return std::nullopt;
    const toml::array* pair = node->as_array();
    // a and b stay null for a value that is no array, has another length or holds something other
    // than integers, so one test refuses them all; 960.0 is a float and fails.
    const auto* a = pair && pair->size() == 2 ? pair->get(0)->as_integer() : nullptr;
    const auto* b = pair && pair->size() == 2 ? pair->get(1)->as_integer() : nullptr;
    // Compared as 64-bit numbers before the casts, so a huge value cannot wrap into range. The
    // pair counts whole or not at all: size = [100, 720] is dropped because 100 is below 160.
    if (a && b && a->get() >= low && b->get() >= low_y && a->get() <= high && b->get() <= high)
        return std::pair{int(a->get()), int(b->get())};
    file.warn(node->source(), wanted);
    return std::nullopt;
}

}  // namespace

// read_keys refuses these as host keys. Pause here is the computer's key, not the "Pause" a
// gamepad button can be given.
bool is_window_key(int host) {
    return host == SDL_SCANCODE_F12 || host == SDL_SCANCODE_PAUSE || host == SDL_SCANCODE_LALT ||
           host == SDL_SCANCODE_RALT;
}

Controls default_controls() {
    Controls controls;
    for (const auto& b : kDefaultButtons) controls.buttons.push_back(binding(b.button, b.key));
    for (const auto& b : kDefaultMenuButtons)
        controls.menu_buttons.push_back(binding(b.button, b.key));
    return controls;
}

// Empty when there is no configuration folder; run_zabrik then neither reads nor writes settings.
std::string settings_path() {
    const std::string config = xdg::config_home();
    return config.empty() ? std::string() : config + "/zabrik/zabrik.toml";
}

// A setting absent from the file keeps the value the caller gave it. position is the exception:
// pair_of's result is assigned as it comes, so an absent one clears it.
void read_settings(SettingsFile& file, Options& options) {
    warn_unknown(file);
    if (const auto v = file.integer(kSection, "scale", 1, 16)) options.scale = int(*v);
    if (const auto size = pair_of(file, "size", kScreenWidth / 2, kScreenHeight / 2, 1 << 15,
                                  "size wants [WIDTH, HEIGHT] in pixels, at least [160, 100]; "
                                  "using scale")) {
        options.width = size->first;
        options.height = size->second;
    }
    options.position = pair_of(file, "position", -(1 << 15), -(1 << 15), 1 << 15,
                               "position wants [X, Y] in pixels; the window is centred");
    if (const auto v = file.boolean(kSection, "fullscreen")) options.fullscreen = *v;
    if (const auto v = file.boolean(kSection, "aspect")) options.aspect = *v;
    // The table and entry are followed without a null test below because v was just read from
    // them.
    if (const auto v = file.text(kSection, "scaling")) {
        if (const auto s = scaling_named(*v))
            options.scaling = *s;
        else
            file.warn(file.table(kSection)->get("scaling")->source(),
                      "scaling wants \"sharp\", \"integer\" or \"nearest\"; using \"sharp\"");
    }
    // Only the range is checked, not whether such a display exists. The place is kept as path and
    // line, as in zabrik.toml:24, so the number can be traced to where it was written.
    if (const auto v = file.integer(kSection, "display", 0, 63)) {
        options.display = int(*v);
        options.display_source =
            file.path() + ":" +
            std::to_string(file.table(kSection)->get("display")->source().begin.line);
    }
    if (const auto v = file.boolean(kSection, "pause_when_unfocused"))
        options.pause_when_unfocused = *v;
    read_keys(file, options.controls);
    read_gamepad(file, options.controls);
}

// Sets only what is marked as changed, as TOML text in the form read_settings takes, such as [960,
// 720]. Nothing reaches the disk here; run_zabrik saves afterwards.
void remember_window(SettingsFile& file, const WindowChanges& changes) {
    if (changes.fullscreen_changed)
        file.set(kSection, "fullscreen", changes.fullscreen ? "true" : "false");
    // By the settings' own rule, a size written here wins over scale at the next start.
    if (changes.size_changed)
        file.set(kSection, "size",
                 "[" + std::to_string(changes.width) + ", " + std::to_string(changes.height) + "]");
    if (changes.position_changed)
        file.set(kSection, "position",
                 "[" + std::to_string(changes.x) + ", " + std::to_string(changes.y) + "]");
}

}  // namespace zb
