// Finding the game's files before anything is shown: the read-only data through the data
// search path, the settings file per user. Once found, a file is opened where it was found.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zb {

// Name of a file the game opens -> the path it is opened by.
using FilePaths = std::map<std::string, std::string, std::less<>>;

struct GameFiles {
    // Read-only files: looked for in the current directory, then in each data folder.
    std::vector<std::string> data;
    // The settings file ("" for none): the current directory's, else the user's copy in
    // config_home()/zabrik/, which the data folders' copy fills the first time.
    std::string settings;
    // The data file that --levels FILE replaces ("" for none).
    std::string levels = {};
};

// Fills `paths` and returns true when every file is found. Otherwise `report` names each
// missing file and every place it was looked for. A settings copy that cannot be made is
// noted on `notes` and the data folders' copy is read instead.
bool locate_game_files(const GameFiles& files, const std::vector<std::string>& folders,
                       FilePaths& paths, std::string& report, std::ostream& notes);

// The user's copy of a settings file: config_home()/zabrik/NAME ("" without a home).
std::string user_settings_path(const std::string& name);

}  // namespace zb
