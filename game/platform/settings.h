// zabrik.toml, what a player sets once: the window, more keys for the game's keys, gamepad
// buttons. Read before a window opens (command-line options then win for the run), and what
// the player changed in the window is written back when the run ends. Headless runs never
// touch it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "common/settings_file.h"
#include "game/platform/device.h"
#include "game/platform/keyboard.h"

namespace zb {

struct Options;

// A key of this computer that stands for a key of the game.
struct HostKeyBinding {
    int host;  // an SDL_Scancode
    const KeyInfo* key;
};

// A gamepad button and the game's key it presses; key nullptr: the button does nothing, or
// pauses the window.
struct ButtonBinding {
    int button;  // an SDL_GameControllerButton
    const KeyInfo* key;
    bool pause = false;
};

struct Controls {
    std::vector<HostKeyBinding> keys;         // besides the keyboard's own keys
    std::vector<ButtonBinding> buttons;       // in play
    std::vector<ButtonBinding> menu_buttons;  // over those on the title, menu and help
    int stick_dead_zone = 25;                 // per cent of the stick's reach
};

// The buttons a player needs for title, menu, help, play, restart, pause and quit.
Controls default_controls();

// $XDG_CONFIG_HOME/zabrik/zabrik.toml; "" when there is no home folder.
std::string settings_path();

// The commented file a first start writes.
extern const char* const kDefaultSettings;

// Puts the file's values into `options`; what cannot be read warns and keeps the default.
void read_settings(SettingsFile& file, Options& options);

void remember_window(SettingsFile& file, const WindowChanges& changes);

// The key names of this computer that never reach the game: the window's own (F12 saves a
// screenshot, Pause pauses, Alt goes with Enter).
bool is_window_key(int host);

}  // namespace zb
