// Where F12 puts its screenshots: where a player looks for pictures.
#pragma once

#include <ctime>
#include <string>

namespace zb {

// The user's pictures folder (XDG_PICTURES_DIR), else, or when it cannot be made,
// data_home()/zabrik/screenshots, created when missing. "" with the reason in `error` when
// neither can be made.
std::string screenshot_folder(std::string& error);

// A file in `folder` for a shot taken at `when` (local time): zabrik-YYYYMMDD-HHMMSS.png, or
// with -2, -3... when a shot of that second is there already, so that none is replaced.
std::string new_screenshot_path(const std::string& folder, std::time_t when);

}  // namespace zb
