// Where the game's read-only data lives, after the current directory: the one search path
// that the game and the music player share.
#pragma once

#include <string>
#include <vector>

namespace zb {

// The environment variable through which the game hands its data folders to the programs it
// runs, so that `music` finds the music the game found. Folders separated by ':', with '\\'
// before a ':' or a '\\' that is part of a folder's name, so that any folder can be handed on.
constexpr const char* kDataPathVariable = "ZABRIK_DATA_PATH";

// The folder of the running program ("" when the system does not say).
std::string executable_folder();

// The data folders in the order they are searched after the current directory: `given`
// (--data; skipped when empty), the installation's data folder relative to the executable,
// then the folder compiled in. Duplicates are dropped; folders need not exist.
std::vector<std::string> data_folders(const std::string& given);

// The folders of kDataPathVariable, in order ("" entries and relative ones dropped).
std::vector<std::string> inherited_data_folders();
// The value of kDataPathVariable for `folders`.
std::string joined_data_folders(const std::vector<std::string>& folders);

}  // namespace zb
