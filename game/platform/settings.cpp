#include "game/platform/settings.h"

#include <SDL.h>

#include "common/xdg_dirs.h"
#include "game/platform/options.h"
#include "game/platform/platform.h"
#include "game/platform/view_fit.h"

namespace zb {

const char* const kDefaultSettings =
    R"(# Zabrik's settings. An option on the command line wins over a setting for that run only;
# what you change in the window (Alt+Enter, its size) is written back here when the game ends.

[window]
# The window's size in multiples of the picture (320 x 240 at 4:3, 320 x 200 without).
scale = 3
# Or its size in pixels, which wins over scale: size = [960, 720]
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

[keys]
# More keys of this computer for the keys the game reads, besides the usual ones. The game's
# keys: Left, Right, Up, Down, Space, Enter, Esc, F10 (and the letters and digits); this
# computer's keys by their SDL names ("W", "Keypad 8", "Left Shift", "Return").
# Left = ["A", "Keypad 4"]
# Right = ["D", "Keypad 6"]
# Up = ["W", "Keypad 8"]
# Down = ["S", "Keypad 2"]

[gamepad]
# The d-pad and the left stick are the arrow keys. Buttons give the game's keys; "" for none.
# Buttons: a, b, x, y, back, guide, start, leftstick, rightstick, leftshoulder, rightshoulder.
a = "Up"
b = "Space"
x = "Space"
y = "Up"
start = "Space"
back = "Esc"
leftshoulder = "Esc"
rightshoulder = "F10"
guide = "F10"
)";

namespace {

constexpr struct {
    SDL_GameControllerButton button;
    const char* key;
} kDefaultButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "Up"},
    {SDL_CONTROLLER_BUTTON_B, "Space"},
    {SDL_CONTROLLER_BUTTON_X, "Space"},
    {SDL_CONTROLLER_BUTTON_Y, "Up"},
    {SDL_CONTROLLER_BUTTON_START, "Space"},
    {SDL_CONTROLLER_BUTTON_BACK, "Esc"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Esc"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "F10"},
    {SDL_CONTROLLER_BUTTON_GUIDE, "F10"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "Up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Right"},
};

const char* const kSection = "window";

void read_keys(SettingsFile& file, Controls& controls) {
    const toml::table* keys = file.table("keys");
    if (!keys) return;
    for (auto&& [name, value] : *keys) {
        const KeyInfo* key = find_key(name.str());
        if (!key) {
            file.warn(name.source(), "'" + std::string(name.str()) + "' is not a key of the game");
            continue;
        }
        auto bind = [&](const toml::node& host) {
            const auto* host_name = host.as_string();
            const SDL_Scancode code = host_name ? SDL_GetScancodeFromName(host_name->get().c_str())
                                                : SDL_SCANCODE_UNKNOWN;
            if (code == SDL_SCANCODE_UNKNOWN)
                file.warn(host.source(), "not a key name of this computer");
            else
                controls.keys.push_back({code, key});
        };
        if (const toml::array* hosts = value.as_array())
            for (const toml::node& host : *hosts) bind(host);
        else
            bind(value);
    }
}

void read_buttons(SettingsFile& file, Controls& controls) {
    const toml::table* buttons = file.table("gamepad");
    if (!buttons) return;
    for (auto&& [name, value] : *buttons) {
        const std::string button_name(name.str());
        const SDL_GameControllerButton button =
            SDL_GameControllerGetButtonFromString(button_name.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID) {
            file.warn(name.source(), "'" + button_name + "' is not a gamepad button");
            continue;
        }
        const auto* key_name = value.as_string();
        const KeyInfo* key = key_name ? find_key(key_name->get()) : nullptr;
        if (!key_name || (!key && !key_name->get().empty())) {
            file.warn(value.source(), button_name + " wants a key of the game, or \"\"");
            continue;
        }
        for (ButtonBinding& b : controls.buttons)
            if (b.button == button) b.key = key;
    }
}

}  // namespace

Controls default_controls() {
    Controls controls;
    for (const auto& b : kDefaultButtons) controls.buttons.push_back({b.button, find_key(b.key)});
    return controls;
}

std::string settings_path() {
    const std::string config = xdg::config_home();
    return config.empty() ? std::string() : config + "/zabrik/zabrik.toml";
}

void read_settings(SettingsFile& file, Options& options) {
    if (const auto v = file.integer(kSection, "scale", 1, 16)) options.scale = int(*v);
    if (const toml::table* window = file.table(kSection)) {
        if (const toml::node* size = window->get("size")) {
            const toml::array* pair = size->as_array();
            const auto* w = pair && pair->size() == 2 ? pair->get(0)->as_integer() : nullptr;
            const auto* h = pair && pair->size() == 2 ? pair->get(1)->as_integer() : nullptr;
            if (w && h && w->get() >= kScreenWidth / 2 && h->get() >= kScreenHeight / 2 &&
                w->get() <= 1 << 15 && h->get() <= 1 << 15) {
                options.width = int(w->get());
                options.height = int(h->get());
            } else {
                file.warn(size->source(),
                          "size wants [WIDTH, HEIGHT] in pixels, at least [160, 100]; using scale");
            }
        }
    }
    if (const auto v = file.boolean(kSection, "fullscreen")) options.fullscreen = *v;
    if (const auto v = file.boolean(kSection, "aspect")) options.aspect = *v;
    if (const auto v = file.text(kSection, "scaling")) {
        if (const auto s = scaling_named(*v))
            options.scaling = *s;
        else
            file.warn(file.table(kSection)->get("scaling")->source(),
                      "scaling wants \"sharp\", \"integer\" or \"nearest\"; using \"sharp\"");
    }
    if (const auto v = file.integer(kSection, "display", 0, 63)) options.display = int(*v);
    read_keys(file, options.controls);
    read_buttons(file, options.controls);
}

void remember_window(SettingsFile& file, const WindowChanges& changes) {
    if (changes.fullscreen_changed)
        file.set(kSection, "fullscreen", changes.fullscreen ? "true" : "false");
    if (changes.size_changed)
        file.set(kSection, "size",
                 "[" + std::to_string(changes.width) + ", " + std::to_string(changes.height) + "]");
}

}  // namespace zb
