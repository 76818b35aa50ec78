#include "game/platform/screenshot_folder.h"

#include <filesystem>

#include "common/xdg_dirs.h"

namespace zb {

std::string screenshot_folder(std::string& error) {
    // A pictures folder that cannot be made (on a drive not mounted, say) loses no shot: it
    // goes to the data folder instead.
    std::string pictures_error;
    const std::string pictures = xdg::pictures_dir();
    if (!pictures.empty() && xdg::make_folders(pictures, pictures_error)) return pictures;
    const std::string data = xdg::data_home();
    if (data.empty()) {
        error = pictures_error.empty() ? "no home folder for screenshots"
                                       : pictures_error + ", and no home folder for screenshots";
        return {};
    }
    const std::string folder = data + "/zabrik/screenshots";
    if (xdg::make_folders(folder, error)) return folder;
    if (!pictures_error.empty()) error = pictures_error + "; " + error;
    return {};
}

std::string new_screenshot_path(const std::string& folder, std::time_t when) {
    char stamp[64];
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(stamp, sizeof stamp, "zabrik-%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "/" + stamp;
    std::string path = base + ".png";
    // Starts at 2 because the unnumbered name counts as the first.
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = base + "-" + std::to_string(n) + ".png";
    return path;
}

}  // namespace zb
