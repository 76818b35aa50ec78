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

// A gamepad button and the game's key it presses; key nullptr: the button does nothing.
struct ButtonBinding {
    int button;  // an SDL_GameControllerButton
    const KeyInfo* key;
};

struct Controls {
    std::vector<HostKeyBinding> keys;  // besides the keyboard's own keys
    std::vector<ButtonBinding> buttons;
};

// The buttons a player needs for title, menu, help, play, restart and quit.
Controls default_controls();

// $XDG_CONFIG_HOME/zabrik/zabrik.toml; "" when there is no home folder.
std::string settings_path();

// The commented file a first start writes.
extern const char* const kDefaultSettings;

// Puts the file's values into `options`; what cannot be read warns and keeps the default.
void read_settings(SettingsFile& file, Options& options);

void remember_window(SettingsFile& file, const WindowChanges& changes);

}  // namespace zb
