// The window device for real: a virtual X server, a key sent as a user would, a screenshot.
// Skipped where Xvfb or xdotool cannot be started.
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform_fixture.h"
#include "x_server.h"

namespace {

// Runs a command line through /bin/sh for the test's own tools; returns its output.
std::string capture(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    const int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

bool read_png(const std::string& path, RgbPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    picture.width = int(image.width);
    picture.height = int(image.height);
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

// The RGB of one pixel of a PNG file.
bool png_pixel(const std::string& path, int x, int y, uint8_t rgb[3], int* width = nullptr) {
    RgbPicture picture;
    if (!read_png(path, picture)) return false;
    if (width) *width = picture.width;
    std::memcpy(rgb, picture.at(x, y), 3);
    return true;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

TEST(Window, AKeySentToTheWindowReachesTheGame) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    zbtest::ScratchDir dir;
    const std::string env = "DISPLAY=" + x.display() + " ";
    const std::string run = env + WINDOW_PROBE + " --screenshot end:" + dir.path("end.png") +
                            " --record " + dir.path("rec.keys") + " > " + dir.path("out.txt") +
                            " 2>&1 & echo $!";
    std::string pid = capture(run);
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    // Wait for the window, give it the focus, type.
    int status = -1;
    std::string window =
        capture(env + "timeout 10 xdotool search --sync --onlyvisible --name '^Zabrik$' | head -1",
                &status);
    while (!window.empty() && window.back() == '\n') window.pop_back();
    ASSERT_FALSE(window.empty()) << "the window did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    capture(env + "xdotool windowfocus --sync " + window + " key a");
    for (int i = 0; i < 100 && capture("kill -0 " + pid + " 2>&1").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(capture("kill -0 " + pid + " 2>&1").empty()) << "the probe did not end";
    capture("kill " + pid + " 2>/dev/null");

    EXPECT_EQ(zbtest::read_file(dir.path("out.txt")), "key a\n");
    uint8_t rgb[3];
    int width = 0;
    ASSERT_TRUE(png_pixel(dir.path("end.png"), 100, 100, rgb, &width));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 255);  // green: the game got 'a'
    EXPECT_EQ(rgb[2], 0);
    const std::string record = zbtest::read_file(dir.path("rec.keys"));
    EXPECT_NE(record.find(" down A\n"), std::string::npos) << record;
}

// Without a window manager nothing brings the window back from fullscreen; the picture must
// still come back at the window's own size, not at the screen's.
TEST(Window, FullscreenAndBackShowsThePictureAtTheWindowSizeAgain) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    if (capture("command -v import >/dev/null && echo yes") != "yes\n")
        GTEST_SKIP() << "no import (ImageMagick) here";
    zbtest::ScratchDir dir;
    // The picture itself, from a headless run stopped at its key wait.
    capture(std::string(WINDOW_PROBE) + " --headless --screenshot 0:" + dir.path("ref.png") +
            " > /dev/null 2>&1");
    RgbPicture reference;
    ASSERT_TRUE(read_png(dir.path("ref.png"), reference));

    const std::string env = "DISPLAY=" + x.display() + " ";
    const std::string pid = trimmed(capture(env + WINDOW_PROBE + " > /dev/null 2>&1 & echo $!"));
    const std::string window = trimmed(capture(
        env + "timeout 10 xdotool search --sync --onlyvisible --name '^Zabrik$' | head -1"));
    ASSERT_FALSE(window.empty()) << "the window did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    capture(env + "xdotool windowfocus --sync " + window +
            " key alt+Return sleep 0.5 key alt+Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    capture(env + "import -window " + window + " " + dir.path("shot.png"));
    capture(env + "xdotool key --window " + window + " a");
    for (int i = 0; i < 50 && capture("kill -0 " + pid + " 2>&1").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    capture("kill " + pid + " 2>/dev/null");

    RgbPicture shot;
    ASSERT_TRUE(read_png(dir.path("shot.png"), shot));
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 720);
    // Three times as wide, 3.6 times as tall: look at the middle of each pixel's block.
    int differing = 0;
    for (int y = 0; y < zb::kScreenHeight; ++y)
        for (int x = 0; x < zb::kScreenWidth; ++x)
            differing +=
                std::memcmp(shot.at(3 * x + 1, int((y + 0.5) * 3.6)), reference.at(x, y), 3) != 0;
    EXPECT_EQ(differing, 0);
}

// F12 saves the screen in the current directory and never reaches the game; two shots in
// one second are two files.
TEST(Window, F12SavesScreenshotsWithoutReachingTheGame) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    zbtest::ScratchDir dir;
    const std::string env = "DISPLAY=" + x.display() + " ";
    const std::string pid = trimmed(
        capture("cd " + dir.path("") + " && " + env + WINDOW_PROBE + " > out.txt 2>&1 & echo $!"));
    const std::string window = trimmed(capture(
        env + "timeout 10 xdotool search --sync --onlyvisible --name '^Zabrik$' | head -1"));
    ASSERT_FALSE(window.empty()) << "the window did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    capture(env + "xdotool windowfocus --sync " + window + " key F12 key F12 sleep 0.3 key a");
    for (int i = 0; i < 50 && capture("kill -0 " + pid + " 2>&1").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    capture("kill " + pid + " 2>/dev/null");

    EXPECT_EQ(zbtest::read_file(dir.path("out.txt")), "key a\n");
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(""))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("zabrik-", 0) != 0) continue;
        ++shots;
        uint8_t rgb[3];
        int width = 0;
        ASSERT_TRUE(png_pixel(entry.path().string(), 0, 0, rgb, &width)) << name;
        EXPECT_EQ(width, 320) << name;
        EXPECT_EQ(rgb[0], 255) << name << ": the red screen before the key";
    }
    EXPECT_EQ(shots, 2);
}

}  // namespace
