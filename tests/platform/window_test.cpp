// The window device for real: a virtual X server, a key sent as a user would, a screenshot.
// Skipped where Xvfb or xdotool cannot be started.
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "game/platform/view_fit.h"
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
    const std::string env = x.env();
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
    XServer server;
    if (server.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    if (capture("command -v import >/dev/null && echo yes") != "yes\n")
        GTEST_SKIP() << "no import (ImageMagick) here";
    zbtest::ScratchDir dir;
    // The picture itself, from a headless run stopped at its key wait.
    capture(std::string(WINDOW_PROBE) + " --headless --screenshot 0:" + dir.path("ref.png") +
            " > /dev/null 2>&1");
    RgbPicture reference;
    ASSERT_TRUE(read_png(dir.path("ref.png"), reference));

    const std::string env = server.env();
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

// F12 saves the screen in the user's pictures folder, prints where, and never reaches the
// game; two shots in one second are two files.
TEST(Window, F12SavesScreenshotsWithoutReachingTheGame) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    zbtest::ScratchDir dir;
    std::filesystem::create_directories(dir.path("config"));
    dir.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    const std::string env = "DISPLAY=" + x.display() + " HOME=" + dir.path("") +
                            " XDG_CONFIG_HOME=" + dir.path("config") + " ";
    const std::string pid = trimmed(
        capture("cd " + dir.path("") + " && " + env + WINDOW_PROBE + " > out.txt 2>&1 & echo $!"));
    const std::string window = trimmed(capture(
        env + "timeout 10 xdotool search --sync --onlyvisible --name '^Zabrik$' | head -1"));
    ASSERT_FALSE(window.empty()) << "the window did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    capture(env + "xdotool windowfocus --sync " + window + " key F12 key F12 sleep 0.3");
    // The title says so for two seconds.
    const std::string title = trimmed(capture(env + "xdotool getwindowname " + window));
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    const std::string title_later = trimmed(capture(env + "xdotool getwindowname " + window));
    capture(env + "xdotool key --window " + window + " a");
    for (int i = 0; i < 50 && capture("kill -0 " + pid + " 2>&1").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    capture("kill " + pid + " 2>/dev/null");

    std::set<std::string> saved;
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path("Bilder"))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("zabrik-", 0) != 0) continue;
        ++shots;
        saved.insert(entry.path().string());
        uint8_t rgb[3];
        int width = 0;
        ASSERT_TRUE(png_pixel(entry.path().string(), 0, 0, rgb, &width)) << name;
        EXPECT_EQ(width, 320) << name;
        EXPECT_EQ(rgb[0], 255) << name << ": the red screen before the key";
    }
    EXPECT_EQ(shots, 2);
    // Each saved path on a line of its own, then the game's text screen.
    std::istringstream out(zbtest::read_file(dir.path("out.txt")));
    std::set<std::string> printed;
    std::string line;
    const std::string said = "Screenshot saved: ";
    for (int i = 0; i < shots && std::getline(out, line); ++i) {
        EXPECT_EQ(line.rfind(said, 0), 0u) << line;
        printed.insert(line.substr(std::min(line.size(), said.size())));
    }
    EXPECT_EQ(printed, saved);
    EXPECT_EQ(title.rfind("Zabrik - " + said, 0), 0u) << title;
    EXPECT_EQ(saved.count(title.substr(std::min(title.size(), 9 + said.size()))), 1u) << title;
    EXPECT_EQ(title_later, "Zabrik");
    EXPECT_TRUE(std::getline(out, line) && line == "key a") << line;
}

// The window probe on a test X server, started with `options`; ended when the object goes.
class ProbeWindow {
  public:
    ProbeWindow(const XServer& x, const std::string& options,
                const std::string& errors = "/dev/null", const char* program = WINDOW_PROBE)
        : env_(x.env()) {
        pid_ = trimmed(
            capture(env_ + program + " " + options + " >/dev/null 2>" + errors + " & echo $!"));
        id_ = trimmed(capture(
            env_ + "timeout 10 xdotool search --sync --onlyvisible --name '^Zabrik$' | head -1"));
        if (!id_.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            capture(env_ + "xdotool windowfocus --sync " + id_);
        }
    }
    ~ProbeWindow() { end(); }
    // Ends the run as a player would, by a key, and waits for the program to finish.
    void end() {
        if (pid_.empty()) return;
        capture(env_ + "xdotool key --window " + id_ + " a");
        for (int i = 0; i < 30 && capture("kill -0 " + pid_ + " 2>&1").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        capture("kill " + pid_ + " 2>/dev/null");
        pid_.clear();
    }
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;
    // Waits up to `seconds` for the program to end by itself.
    bool finished(double seconds) {
        for (int i = 0; i < seconds * 10 && capture("kill -0 " + pid_ + " 2>&1").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!capture("kill -0 " + pid_ + " 2>&1").empty()) pid_.clear();
        return pid_.empty();
    }

    bool opened() const { return !id_.empty(); }
    void keys(const std::string& keys) const { capture(env_ + "xdotool key " + keys); }
    // Place and size of the window's inside on the screen.
    zb::ViewRect geometry() const {
        std::istringstream in(capture(env_ + "xdotool getwindowgeometry --shell " + id_));
        zb::ViewRect r{-1, -1, -1, -1};
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (name == "X") r.x = value;
            if (name == "Y") r.y = value;
            if (name == "WIDTH") r.width = value;
            if (name == "HEIGHT") r.height = value;
        }
        return r;
    }
    // The window, or with `root` the whole screen.
    bool screenshot(const std::string& path, bool root, RgbPicture& picture) const {
        capture(env_ + "import -window " + (root ? std::string("root") : id_) + " " + path +
                " 2>/dev/null");
        return read_png(path, picture);
    }

  private:
    std::string env_, pid_, id_;
};

bool same(const zb::ViewRect& a, const zb::ViewRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string text_of(const zb::ViewRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

// The smallest rectangle around everything that is not black.
zb::ViewRect lit_area(const RgbPicture& p) {
    int left = p.width, top = p.height, right = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return {left, top, right - left + 1, bottom - top + 1};
}

// Takes screenshots until the picture lies where it should, for up to five seconds.
bool shows_picture_at(const ProbeWindow& window, const std::string& path, bool root,
                      const zb::ViewRect& where, RgbPicture& picture) {
    for (int i = 0; i < 25; ++i) {
        if (window.screenshot(path, root, picture) && same(lit_area(picture), where)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// How many screen pixels each red stripe of the probe's test picture covers, a filtered edge
// counted by its share of red: rows in the top half (`rows`), else columns in the bottom half.
std::vector<double> red_stripe_sizes(const RgbPicture& p, const zb::ViewRect& view, bool rows) {
    const double size =
        rows ? view.height / double(zb::kScreenHeight) : view.width / double(zb::kScreenWidth);
    const int stripes = rows ? zb::kScreenHeight / 2 : zb::kScreenWidth;
    auto red_share = [&](int along) {
        const uint8_t* c = rows ? p.at(view.x + view.width / 2, view.y + along)
                                : p.at(view.x + along, view.y + int(view.height * 0.75));
        return c[0] + c[2] == 0 ? 0.0 : c[0] / double(c[0] + c[2]);
    };
    std::vector<double> sizes;
    // Even stripes are red; the first and last are left out, their edge is the picture's.
    for (int k = 2; k + 2 < stripes; k += 2) {
        double red = 0;
        for (int at = int(std::floor(k * size)) - 1; at < int(std::ceil((k + 1) * size)) + 1; ++at)
            red += red_share(at);
        sizes.push_back(red);
    }
    return sizes;
}

double largest_error(const std::vector<double>& sizes, double want) {
    double worst = 0;
    for (double s : sizes) worst = std::max(worst, std::abs(s - want));
    return worst;
}

// Sharp and integer show every game pixel at one size; nearest, today's look, does not. The
// window at its default 960 x 720, then fullscreen at 1920 x 1080 without a window manager,
// then back at the window's size and place.
TEST(Window, ScalingModesInTheWindowAndInFullscreen) {
    XServer x("1920x1080x24");
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    if (capture("command -v import >/dev/null && echo yes") != "yes\n")
        GTEST_SKIP() << "no import (ImageMagick) here";
    zbtest::ScratchDir dir;
    struct Case {
        zb::Scaling scaling;
        double tolerance;  // in screen pixels per stripe
    } cases[] = {{zb::Scaling::Sharp, 0.25}, {zb::Scaling::Integer, 0}, {zb::Scaling::Nearest, -1}};
    for (const Case& c : cases) {
        const std::string mode = zb::scaling_name(c.scaling);
        SCOPED_TRACE(mode);
        ProbeWindow window(x, "--probe-stripes --scaling " + mode);
        ASSERT_TRUE(window.opened()) << "the window did not appear";
        const zb::ViewRect placed = window.geometry();
        EXPECT_TRUE(same(placed, {480, 180, 960, 720})) << text_of(placed);
        for (const bool full : {false, true}) {
            if (full) window.keys("alt+Return");
            const int w = full ? 1920 : 960, h = full ? 1080 : 720;
            const zb::ViewRect view = zb::fit_view(w, h, true, c.scaling);
            RgbPicture shot;
            const std::string path = dir.path(mode + std::to_string(w) + ".png");
            ASSERT_TRUE(shows_picture_at(window, path, full, view, shot))
                << "at " << w << "x" << h << " the picture is at " << text_of(lit_area(shot))
                << ", not " << text_of(view);
            for (const bool rows : {true, false}) {
                const double want = (rows ? view.height / 200.0 : view.width / 320.0);
                const double error = largest_error(red_stripe_sizes(shot, view, rows), want);
                std::cout << mode << " " << text_of(view) << (rows ? " rows " : " columns ") << want
                          << " each, largest error " << error << "\n";
                if (c.tolerance >= 0) {
                    EXPECT_LE(error, c.tolerance) << w << (rows ? " rows" : " columns");
                } else if (rows && !full) {
                    EXPECT_GE(error, 0.3) << "nearest at 960 x 720 has rows of 3 and 4";
                }
            }
        }
        window.keys("alt+Return");
        zb::ViewRect back{};
        for (int i = 0; i < 25 && !same(back = window.geometry(), placed); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(same(back, placed)) << "back at " << text_of(back);
        RgbPicture shot;
        EXPECT_TRUE(shows_picture_at(window, dir.path("back.png"), false,
                                     zb::fit_view(960, 720, true, c.scaling), shot));
    }
}

// A colour changed alone, as play's fades change them, shows in the window: rows whose pixels
// stay the same take the new colour too.
TEST(Window, AColourChangedAloneShowsInTheWindow) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    if (capture("command -v import >/dev/null && echo yes") != "yes\n")
        GTEST_SKIP() << "no import (ImageMagick) here";
    zbtest::ScratchDir dir;
    ProbeWindow window(x, "--probe-frames 90");  // the frames after the key change rows 10-20
    ASSERT_TRUE(window.opened()) << "the window did not appear";
    auto shows = [&](int r, int g, int b) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        RgbPicture shot;
        do {
            if (window.screenshot(dir.path("shot.png"), false, shot)) {
                const uint8_t* c = shot.at(shot.width / 2, shot.height * 3 / 4);
                if (c[0] == r && c[1] == g && c[2] == b) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    };
    EXPECT_TRUE(shows(255, 0, 0)) << "not red before the key";
    window.keys("a");
    EXPECT_TRUE(shows(0, 255, 0)) << "the new colour did not reach the window";
    EXPECT_TRUE(window.finished(10)) << "the probe did not end";
}

// Under a window manager as well: fullscreen covers the screen, and leaving it gives the
// window its size and place back, however often it is done.
TEST(Window, FullscreenUnderAWindowManagerFillsTheScreenAndComesBack) {
    XServer x("1920x1080x24", XServer::Manager::Openbox);
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool, openbox) here";
    if (capture("command -v import >/dev/null && echo yes") != "yes\n")
        GTEST_SKIP() << "no import (ImageMagick) here";
    zbtest::ScratchDir dir;
    ProbeWindow window(x, "--probe-stripes");
    ASSERT_TRUE(window.opened()) << "the window did not appear";
    const zb::ViewRect placed = window.geometry();
    EXPECT_EQ(placed.width, 960);
    EXPECT_EQ(placed.height, 720);
    for (int round = 0; round < 2; ++round) {
        window.keys("alt+Return");
        RgbPicture shot;
        const zb::ViewRect view = zb::fit_view(1920, 1080, true, zb::Scaling::Sharp);
        EXPECT_TRUE(shows_picture_at(window, dir.path("full.png"), true, view, shot))
            << "the screen shows the picture at " << text_of(lit_area(shot));
        window.keys("alt+Return");
        zb::ViewRect back{};
        for (int i = 0; i < 25 && !same(back = window.geometry(), placed); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(same(back, placed)) << text_of(back) << " instead of " << text_of(placed);
    }
}

// Waits up to five seconds for the window to have `want` as its place and size.
bool placed_at(const ProbeWindow& window, const zb::ViewRect& want, zb::ViewRect& got) {
    for (int i = 0; i < 25 && !same(got = window.geometry(), want); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return same(got, want);
}

// What the player changes in the window is in the settings file after the run and in effect
// at the next start; an option wins for its run only; a broken file warns, the game starts
// with the defaults and leaves the file as it is.
TEST(Window, SettingsRememberWhatThePlayerChangedInTheWindow) {
    XServer x("1920x1080x24");
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    zbtest::ScratchDir dir;
    const std::string settings = x.config_home() + "/zabrik/zabrik.toml";
    const zb::ViewRect full{0, 0, 1920, 1080}, window_at{480, 180, 960, 720};
    zb::ViewRect got{};
    {
        ProbeWindow window(x, "");
        ASSERT_TRUE(window.opened());
        EXPECT_NE(zbtest::read_file(settings).find("scaling = \"sharp\""), std::string::npos)
            << "a first start writes the default file";
        window.keys("alt+Return");
        EXPECT_TRUE(placed_at(window, full, got)) << text_of(got);
    }
    EXPECT_NE(zbtest::read_file(settings).find("\nfullscreen = true\n"), std::string::npos)
        << zbtest::read_file(settings);
    {
        ProbeWindow window(x, "");
        ASSERT_TRUE(window.opened());
        EXPECT_TRUE(placed_at(window, full, got)) << "starts in fullscreen: " << text_of(got);
        window.keys("alt+Return");
        EXPECT_TRUE(placed_at(window, window_at, got)) << text_of(got);
        capture(x.env() + "xdotool search --name '^Zabrik$' windowsize %1 1000 750");
        EXPECT_TRUE(placed_at(window, {480, 180, 1000, 750}, got)) << text_of(got);
        capture(x.env() + "xdotool search --name '^Zabrik$' windowmove %1 100 50");
        EXPECT_TRUE(placed_at(window, {100, 50, 1000, 750}, got)) << text_of(got);
    }
    const std::string remembered = zbtest::read_file(settings);
    EXPECT_NE(remembered.find("\nfullscreen = false\n"), std::string::npos) << remembered;
    EXPECT_NE(remembered.find("\nsize = [1000, 750]\n"), std::string::npos) << remembered;
    EXPECT_NE(remembered.find("# Start in fullscreen"), std::string::npos) << "comments stay";
    {
        ProbeWindow window(x, "--fullscreen --scale 2");
        ASSERT_TRUE(window.opened());
        EXPECT_TRUE(placed_at(window, full, got)) << text_of(got);
    }
    EXPECT_EQ(zbtest::read_file(settings), remembered) << "an option is for its run only";
    EXPECT_NE(remembered.find("\nposition = [100, 50]\n"), std::string::npos) << remembered;
    {
        ProbeWindow window(x, "");
        ASSERT_TRUE(window.opened());
        EXPECT_TRUE(placed_at(window, {100, 50, 1000, 750}, got))
            << "size and place: " << text_of(got);
    }

    const std::string broken = "[window]\nscale = 2\nfullscreen = \n";
    {
        std::ofstream(settings) << broken;
        ProbeWindow window(x, "", dir.path("err.txt"));
        ASSERT_TRUE(window.opened());
        EXPECT_TRUE(placed_at(window, window_at, got)) << "the default size: " << text_of(got);
        window.keys("alt+Return");
        EXPECT_TRUE(placed_at(window, full, got)) << text_of(got);
    }
    const std::string warning = zbtest::read_file(dir.path("err.txt"));
    // The error at the start, that the window's changes will not be kept, and at the end
    // that they were not.
    std::istringstream lines(warning);
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);) said.push_back(line);
    ASSERT_EQ(said.size(), 3u) << warning;
    EXPECT_EQ(said[0].rfind("zabrik: " + settings + ":3: ", 0), 0u) << warning;
    EXPECT_EQ(said[1], "zabrik: what you change in the window will not be kept");
    EXPECT_NE(said[2].find("not kept"), std::string::npos) << warning;
    EXPECT_EQ(zbtest::read_file(settings), broken);
}

// A host key bound in the settings file reaches the game as the game's key it stands for,
// character and all, and is recorded as that key.
TEST(Window, ABoundKeyArrivesAsTheGamesKey) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    zbtest::ScratchDir dir;
    std::filesystem::create_directories(x.config_home() + "/zabrik");
    std::ofstream(x.config_home() + "/zabrik/zabrik.toml") << "[keys]\nA = [\"Q\"]\n";
    const std::string env = x.env();
    const std::string pid =
        trimmed(capture(env + WINDOW_PROBE + " --record " + dir.path("rec.keys") + " > " +
                        dir.path("out.txt") + " 2>&1 & echo $!"));
    const std::string window = trimmed(capture(
        env + "timeout 10 xdotool search --sync --onlyvisible --name '^Zabrik$' | head -1"));
    ASSERT_FALSE(window.empty()) << "the window did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    capture(env + "xdotool windowfocus --sync " + window + " key q");
    for (int i = 0; i < 50 && capture("kill -0 " + pid + " 2>&1").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    capture("kill " + pid + " 2>/dev/null");
    EXPECT_EQ(zbtest::read_file(dir.path("out.txt")), "key a\n");
    const std::string record = zbtest::read_file(dir.path("rec.keys"));
    EXPECT_NE(record.find(" down A\n"), std::string::npos) << record;
    EXPECT_EQ(record.find(" Q\n"), std::string::npos) << record;
}

// The clock steps of the frames the probe traced, in order.
std::vector<int> traced_ticks(const std::string& trace) {
    std::vector<int> ticks;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"phase\":\"probe\"") != std::string::npos)
            ticks.push_back(std::atoi(line.c_str() + line.find(':') + 1));
    return ticks;
}

// Without a window manager SDL waits for one to act on fullscreen; that wait must not cost
// the game's clock its steps, or a recording of the run replays to another trace. Its Alt
// never reaches the game, where it would take the port from a key held to walk; an Alt with
// another key does, just before it.
TEST(Window, AltEnterCostsTheClockNoStepAndTheGameNoKey) {
    XServer x("1920x1080x24");
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    zbtest::ScratchDir dir;
    ProbeWindow window(x, "--probe-frames 70 --trace " + dir.path("trace.jsonl") + " --record " +
                              dir.path("rec.keys"));
    ASSERT_TRUE(window.opened()) << "the window did not appear";
    window.keys(
        "a sleep 0.5 keydown Right key alt+Return sleep 0.6 key alt+Return sleep 0.6 key "
        "alt+Return keyup Right sleep 0.2 key alt+Up");
    ASSERT_TRUE(window.finished(20)) << "the probe did not end";
    const std::vector<int> ticks = traced_ticks(zbtest::read_file(dir.path("trace.jsonl")));
    ASSERT_EQ(ticks.size(), 70u);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], ticks[i - 1] + 1) << "frame " << i;
    std::string keys;
    std::istringstream lines(zbtest::read_file(dir.path("rec.keys")));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') keys += line.substr(line.find(' ') + 1) + ",";
    // With another key Alt comes just before it (xdotool lets go of the two in its order).
    EXPECT_EQ(keys.rfind("down A,up A,down Right,up Right,down Alt,down Up,", 0), 0u) << keys;
    EXPECT_EQ(keys.size(),
              std::string("down A,up A,down Right,up Right,down Alt,down Up,up Up,up Alt,").size())
        << keys;
}

// A warning about the settings is shown over the picture, where a player who started the game
// from a menu sees it: letters on a darkened band at the top, the picture below as it was.
TEST(Window, SettingsWarningsShowOverThePicture) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    if (capture("command -v import >/dev/null && echo yes") != "yes\n")
        GTEST_SKIP() << "no import (ImageMagick) here";
    zbtest::ScratchDir dir;
    std::filesystem::create_directories(x.config_home() + "/zabrik");
    std::ofstream(x.config_home() + "/zabrik/zabrik.toml") << "[window]\nscal = 2\n";
    ProbeWindow window(x, "", dir.path("err.txt"));
    ASSERT_TRUE(window.opened()) << "the window did not appear";
    bool letters = false;
    RgbPicture shot;
    for (int i = 0; i < 25 && !letters; ++i) {
        if (window.screenshot(dir.path("shot.png"), false, shot))
            for (int y = 0; y < 8 && !letters; ++y)
                for (int x0 = 0; x0 < shot.width && !letters; ++x0) {
                    const uint8_t* c = shot.at(x0, y);
                    letters = c[0] == 255 && c[1] == 255 && c[2] == 255;
                }
        if (!letters) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(letters) << "no message over the picture";
    const uint8_t* below = shot.at(shot.width / 2, shot.height / 2);
    EXPECT_EQ(below[0], 255);  // the probe's red picture under the band
    EXPECT_EQ(below[1], 0);
    window.end();
    EXPECT_NE(zbtest::read_file(dir.path("err.txt")).find("'scal' is not a setting of [window]"),
              std::string::npos);
}

// The keys of a record, "down KEY" and "up KEY", in order.
std::string recorded_keys(const std::string& record) {
    std::string keys;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        keys += line.substr(line.find(' ') + 1) + ",";
    }
    return keys;
}

// The frames of a probe run: their clock steps, and the real seconds each began at.
struct ProbeFrames {
    std::vector<int> ticks;
    std::vector<double> starts;
    // The longest real time between two frames.
    double longest_gap() const {
        double gap = 0;
        for (std::size_t i = 1; i < starts.size(); ++i)
            gap = std::max(gap, starts[i] - starts[i - 1]);
        return gap;
    }
    bool consecutive() const {
        for (std::size_t i = 1; i < ticks.size(); ++i)
            if (ticks[i] != ticks[i - 1] + 1) return false;
        return !ticks.empty();
    }
};

ProbeFrames probe_frames(const zbtest::ScratchDir& dir) {
    ProbeFrames f;
    std::istringstream lines(zbtest::read_file(dir.path("trace.jsonl")));
    for (std::string line; std::getline(lines, line);)
        f.ticks.push_back(std::atoi(line.c_str() + line.find(':') + 1));
    std::istringstream times(zbtest::read_file(dir.path("times.txt")));
    for (double t; times >> t;) f.starts.push_back(t);
    return f;
}

std::string probe_options(const zbtest::ScratchDir& dir, const std::string& phase, int frames) {
    return "--probe-phase " + phase + " --probe-frames " + std::to_string(frames) + " --record " +
           dir.path("rec.keys") + " --trace " + dir.path("trace.jsonl") + " --probe-times " +
           dir.path("times.txt");
}

// SDL's virtual gamepad, as a player works one: A is Space outside play and a jump in it; the
// stick presses past its dead zone of 25 %, and jumps only steeper than 60 degrees; Start
// pauses play, and the pause costs the clock no step.
TEST(Window, APadPressesByPhaseStickAndPause) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    struct Case {
        const char* phase;
        const char* pad;
        const char* keys;
        bool pause = false;
    } cases[] = {
        {"menu", "300 a", "down Space,up Space,"},
        {"play",
         "300 a\n"
         "300 stick 6553 0\n300 stick 0 0\n"        // 20 %: nothing
         "300 stick 9830 0\n300 stick 0 0\n"        // 30 %
         "300 stick 23170 -23170\n300 stick 0 0\n"  // 45 degrees: a walk, no jump
         "300 stick 11207 -30791\n300 stick 0 0\n"  // 70 degrees: a jump as it walks
         "300 start\n1200 start",
         "down Up,up Up,down Right,up Right,down Right,up Right,"
         "down Right,down Up,up Right,up Up,",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        zbtest::ScratchDir dir;
        setenv("ZB_VIRTUAL_PAD", c.pad, 1);
        ProbeWindow window(x, probe_options(dir, c.phase, c.pause ? 130 : 40), "/dev/null",
                           WINDOW_PROBE_PAD);
        unsetenv("ZB_VIRTUAL_PAD");
        ASSERT_TRUE(window.opened()) << "the window did not appear";
        ASSERT_TRUE(window.finished(30)) << "the probe did not end";
        EXPECT_EQ(recorded_keys(zbtest::read_file(dir.path("rec.keys"))), c.keys);
        const ProbeFrames frames = probe_frames(dir);
        EXPECT_TRUE(frames.consecutive());
        if (c.pause) {
            EXPECT_GE(frames.longest_gap(), 1.0) << "Start did not pause";
        }
    }
}

// A pad pressed while the window has no focus presses nothing, even where the game goes on
// without the focus.
TEST(Window, APadPressedWithoutTheFocusDoesNothing) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    zbtest::ScratchDir dir;
    std::filesystem::create_directories(x.config_home() + "/zabrik");
    std::ofstream(x.config_home() + "/zabrik/zabrik.toml")
        << "[window]\npause_when_unfocused = false\n";
    // From the focus: 1.3 s to the first press, then 1.5 s to the second.
    setenv("ZB_VIRTUAL_PAD", "1000 a\n1500 a", 1);
    ProbeWindow window(x, probe_options(dir, "play", 90), "/dev/null", WINDOW_PROBE_PAD);
    unsetenv("ZB_VIRTUAL_PAD");
    ASSERT_TRUE(window.opened()) << "the window did not appear";
    const std::string root = trimmed(capture(x.env() + "xdotool search --maxdepth 0 ''"));
    const std::string probe = trimmed(capture(x.env() + "xdotool getwindowfocus"));
    capture(x.env() + "xdotool sleep 0.4 windowfocus --sync " + root +
            " sleep 1.4 windowfocus --sync " + probe);
    ASSERT_TRUE(window.finished(30)) << "the probe did not end";
    EXPECT_EQ(recorded_keys(zbtest::read_file(dir.path("rec.keys"))), "down Up,up Up,");
    EXPECT_TRUE(probe_frames(dir).consecutive());
}

// A window that loses the focus pauses: the clock stands while a key was held, the key is let
// go, and the game goes on where it was when the focus comes back. The Pause key pauses too.
TEST(Window, LosingTheFocusPausesTheGameWithAKeyHeld) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    zbtest::ScratchDir dir;
    ProbeWindow window(x, probe_options(dir, "play", 70));
    ASSERT_TRUE(window.opened()) << "the window did not appear";
    const std::string root = trimmed(capture(x.env() + "xdotool search --maxdepth 0 ''"));
    const std::string probe = trimmed(capture(x.env() + "xdotool getwindowfocus"));
    window.keys("--delay 0 Right");  // a tap first, so the record shows the focus is there
    capture(x.env() + "xdotool keydown Right sleep 0.3 windowfocus --sync " + root +
            " sleep 1.2 windowfocus --sync " + probe + " sleep 0.3 keyup Right");
    ASSERT_TRUE(window.finished(30)) << "the probe did not end";
    const ProbeFrames frames = probe_frames(dir);
    EXPECT_TRUE(frames.consecutive());
    EXPECT_GE(frames.longest_gap(), 1.0) << "the game went on without the focus";
    const std::string keys = recorded_keys(zbtest::read_file(dir.path("rec.keys")));
    EXPECT_EQ(keys.rfind("down Right,up Right,down Right,up Right,", 0), 0u) << keys;
}

// The pointer gets out of the way: over a still picture after a second, at once in
// fullscreen however it moves, and it is back when it moves in the window again.
TEST(Window, ThePointerHidesOverAStillPictureAndInFullscreen) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb, xdotool) here";
    const std::string env = x.env();
    if (trimmed(capture(env + CURSOR_PROBE)) != "shown") GTEST_SKIP() << "no XFIXES here";
    ProbeWindow window(x, "");
    ASSERT_TRUE(window.opened()) << "the window did not appear";
    const zb::ViewRect inside = window.geometry();
    int moves = 0;
    auto move = [&] {  // somewhere else over the picture each time
        ++moves;
        capture(env + "xdotool mousemove " + std::to_string(inside.x + 100 + moves % 2 * 40) + " " +
                std::to_string(inside.y + 100));
    };
    // Looks at the pointer, moving it first where `moving`, until it is `look`.
    auto becomes = [&](const std::string& look, bool moving, double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            if (moving) move();
            if (trimmed(capture(env + CURSOR_PROBE)) == look) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    };
    move();
    EXPECT_TRUE(becomes("blank", false, 5)) << "still over the picture, the pointer stays";
    EXPECT_TRUE(becomes("shown", true, 3)) << "moved, the pointer does not come back";
    window.keys("alt+Return");
    EXPECT_TRUE(becomes("blank", true, 5)) << "in fullscreen the pointer shows as it moves";
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(becomes("shown", true, 0)) << "move " << i;
    window.keys("alt+Return");
    EXPECT_TRUE(becomes("shown", true, 5)) << "back in the window the pointer stays hidden";
}

}  // namespace
