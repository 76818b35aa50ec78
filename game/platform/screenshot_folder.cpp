/*
 * Picks and creates the folder for screenshots, then finds a free file name in it from the local
 * time.
 */
#include "game/platform/screenshot_folder.h"

#include <filesystem>

#include "common/xdg_dirs.h"

namespace zb {

std::string screenshot_folder(std::string& error) {
    std::string folder = xdg::pictures_dir();
    if (folder.empty()) {
        const std::string data = xdg::data_home();
        if (data.empty()) {
            error = "no home folder for screenshots";
            return {};
        }
        folder = data + "/zabrik/screenshots";
    }
    // An empty result is the only sign of failure, so a folder that cannot be made must not be
    // returned.
    return xdg::make_folders(folder, error) ? folder : std::string();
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
