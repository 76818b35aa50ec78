// The whole program family at once: the game, run headless on its shipped data, starts and
// stops its music through the real music player and a private driver; the driver's request
// log shows what the music player asked of it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "driver_fixture.h"
#include "request_signature.h"
#include "tests/support/read_file.h"
#include "tests/support/spawn.h"

using zbtest::read_file;
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs the shipped game in the driver's work folder: the title's key, Space on "Start game",
// then F10 in the first level. Returns the exit status; its standard error is left in
// game-err.txt in the work folder.
int play_and_quit(const zbtest::PrivateDriver& driver, const std::string& setup_line) {
    const fs::path run = fs::path(ZB_ZABRIK_PROGRAM).parent_path();
    for (const char* name : {"zbla.pix", "pal.stp", "levels.zb", "zabrik.cmf", "zabrik.mid"})
        driver.write_file(name, read_file(run / name));
    driver.write_file("setup.zb", setup_line + "\r\n");
    driver.write_file("keys.txt", "150 tap Enter\n162 tap Space\n200 tap F10\n");
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int err = open((driver.work() / "game-err.txt").c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    zbtest::Spawn game;
    game.argv = {ZB_ZABRIK_PROGRAM, "--headless", "--keys", "keys.txt"};
    game.set = {"XDG_RUNTIME_DIR=" + driver.runtime().string()};
    game.folder = driver.work().string();
    game.out = null;
    game.err = err;
    const pid_t child = game.start();
    close(null);
    close(err);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool has(const Lines& lines, const std::string& what) {
    return std::find(lines.begin(), lines.end(), what) != lines.end();
}

std::size_t index_of(const Lines& lines, const std::string& what) {
    return std::find(lines.begin(), lines.end(), what) - lines.begin();
}

TEST(GameWithMusic, ACmfTunePlaysRepeatingAtItsTempoUntilTheGameEnds) {
    zbtest::PrivateDriver driver;
    ASSERT_EQ(driver.start().status, 0);
    ASSERT_EQ(play_and_quit(driver, "11zabrik.cmf"), 0);

    const std::string cmf = read_file(fs::path(ZB_ZABRIK_PROGRAM).parent_path() / "zabrik.cmf");
    ASSERT_GT(cmf.size(), 14u);
    const std::size_t at = sbsim::protocol::fm_clock_word_offset;
    const int ticks = uint8_t(cmf[at]) | uint8_t(cmf[at + 1]) << 8;
    const int rate = std::clamp(110 * ticks / 100, 48, 240);
    const Lines asked = zbtest::asked(driver.log());
    EXPECT_TRUE(has(zbtest::signatures(driver.log()), "fm_load 0000 ZABRIK.CMF -> 0"));
    EXPECT_TRUE(has(asked, "fm_play 0000"));
    EXPECT_TRUE(has(asked, "entry 0: repeat 65535"));
    EXPECT_TRUE(has(
        asked, "entry 0: clock_divisor " + std::to_string(sbsim::protocol::timer_clock_hz / rate)));
    // The stop command comes last, after the start command's requests.
    EXPECT_LT(index_of(asked, "entry 0: repeat 65535"), index_of(asked, "fm_stop 0000"));
    EXPECT_TRUE(has(asked, "fm_stop 0000"));
    EXPECT_EQ(driver.sbsim({"status"}).out.find("playing"), std::string::npos);
    EXPECT_EQ(read_file(driver.work() / "game-err.txt"), "");
}

TEST(GameWithMusic, AMidiTunePlaysWithoutRepeatOrTempoAndStopsWithTheGame) {
    zbtest::PrivateDriver driver;
    ASSERT_EQ(driver.start().status, 0);
    ASSERT_EQ(play_and_quit(driver, "11zabrik.mid"), 0);

    const Lines asked = zbtest::asked(driver.log());
    EXPECT_TRUE(has(zbtest::signatures(driver.log()), "midi_load 0000 ZABRIK.MID -> 0"));
    EXPECT_TRUE(has(asked, "midi_play 0000"));
    // Repeat and tempo are FM commands: refused while only MIDI music plays.
    EXPECT_TRUE(std::none_of(asked.begin(), asked.end(),
                             [](const std::string& s) { return s.rfind("entry", 0) == 0; }));
    EXPECT_TRUE(has(asked, "midi_stop 0000"));
    EXPECT_EQ(driver.sbsim({"status"}).out.find("playing"), std::string::npos);
}

TEST(GameWithMusic, WithoutADriverTheGamePlaysSilently) {
    zbtest::PrivateDriver driver;  // never started
    EXPECT_EQ(play_and_quit(driver, "11zabrik.cmf"), 0);
    EXPECT_TRUE(driver.log().empty());
    // ... and says so once, though it ran the music player twice.
    EXPECT_EQ(read_file(driver.work() / "game-err.txt"),
              "zabrik: playing without music: no sound driver runs (start one with 'sbsim "
              "start', or 'systemctl --user enable --now sbsim.socket')\n");
}

}  // namespace
