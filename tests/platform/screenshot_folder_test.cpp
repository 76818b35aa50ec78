// Where F12 puts a screenshot when the user names no pictures folder (or one that cannot be
// made), and how shots of one second keep apart. (The pictures folder itself is in the
// window test.)
#include "game/platform/screenshot_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform_fixture.h"

namespace {

TEST(ScreenshotFolder, WithoutAPicturesFolderToMakeShotsGoUnderTheDataHome) {
    zbtest::ScratchDir dir;
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", dir.path("").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.path("data").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    std::string error;
    const std::string folder = zb::screenshot_folder(error);
    EXPECT_EQ(folder, dir.path("data") + "/zabrik/screenshots") << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // A data home that cannot hold a folder: no folder, and why.
    dir.write("blocked", "");
    setenv("XDG_DATA_HOME", dir.path("blocked").c_str(), 1);
    EXPECT_EQ(zb::screenshot_folder(error), "");
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;

    // A pictures folder that cannot be made: the shot goes under the data home, not lost.
    setenv("XDG_DATA_HOME", dir.path("data").c_str(), 1);
    setenv("XDG_PICTURES_DIR", dir.path("blocked/Pictures").c_str(), 1);
    EXPECT_EQ(zb::screenshot_folder(error), dir.path("data") + "/zabrik/screenshots") << error;
    // Neither can be made: no folder, and both reasons.
    setenv("XDG_DATA_HOME", dir.path("blocked/data").c_str(), 1);
    EXPECT_EQ(zb::screenshot_folder(error), "");
    EXPECT_NE(error.find("Pictures"), std::string::npos) << error;
    EXPECT_NE(error.find("blocked/data"), std::string::npos) << error;
    unsetenv("XDG_PICTURES_DIR");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", old_home.c_str(), 1);
}

TEST(ScreenshotFolder, ShotsOfOneSecondAreNumberedNotReplaced) {
    zbtest::ScratchDir dir;
    const char* old_tz = std::getenv("TZ");
    const std::string saved_tz = old_tz ? old_tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1798156800;  // 2026-12-25 00:00:00 UTC
    const std::string first = zb::new_screenshot_path(dir.path("shots"), when);
    EXPECT_EQ(first, dir.path("shots") + "/zabrik-20261225-000000.png");
    std::filesystem::create_directories(dir.path("shots"));
    dir.write("shots/zabrik-20261225-000000.png", "");
    dir.write("shots/zabrik-20261225-000000-2.png", "");
    EXPECT_EQ(zb::new_screenshot_path(dir.path("shots"), when),
              dir.path("shots") + "/zabrik-20261225-000000-3.png");
    if (old_tz) {
        setenv("TZ", saved_tz.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
