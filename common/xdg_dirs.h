// The XDG base folders: where a user's settings, data, runtime files and pictures go. The one
// place every program looks them up, so that all of them agree on the same environment.
#pragma once

#include <string>
#include <string_view>

namespace zb::xdg {

// $HOME, else the home folder of the password database, else "" (no home at all).
std::string home();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config ("" without a home).
std::string config_home();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share ("" without a home).
std::string data_home();
// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state ("" without a home).
std::string state_home();
// $XDG_RUNTIME_DIR when it is an absolute path, else "" (the caller picks its own fallback).
std::string runtime_dir();

// The user's pictures folder as `xdg-user-dir PICTURES` names it: XDG_PICTURES_DIR from
// config_home()/user-dirs.dirs, else from the environment. "" when neither names one or when
// it names the home folder itself, which is how a user turns the folder off.
std::string pictures_dir();

// One entry of a user-dirs.dirs text: the value of `key` ("XDG_PICTURES_DIR") with a leading
// $HOME replaced by `home_folder`, or "" when the text has no valid entry for it.
std::string user_dir_entry(std::string_view text, std::string_view key,
                           std::string_view home_folder);

// Creates `path` and any missing parents with mode 0700, as the base-folder rules ask for a
// folder that does not exist yet. True when the folder exists afterwards; else false with the
// reason in `error`.
bool make_folders(const std::string& path, std::string& error);

}  // namespace zb::xdg
