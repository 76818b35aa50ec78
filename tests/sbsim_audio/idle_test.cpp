// A driver with nothing to play sleeps: no timer wakes it, and a WAV output keeps its
// timeline by writing the silence it slept through in one piece when sound resumes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/sbsim_audio/wav_driver.h"
#include "tests/sbsim_fm/audio_probe.h"
#include "tests/sbsim_fm/fixtures.h"

namespace {

using zbtest::seconds;

// Context switches of every thread of a process so far: each one a wake.
long wakes_of(pid_t pid) {
    long total = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
                if (line.rfind(key, 0) == 0) total += std::stol(line.substr(std::strlen(key)));
            }
        }
    }
    return total;
}

// Waits until the file has stopped growing for a while: the output sleeps.
bool settles(const std::filesystem::path& file, std::chrono::seconds deadline) {
    using clock = std::chrono::steady_clock;
    const auto give_up = clock::now() + deadline;
    auto size = std::filesystem::file_size(file);
    auto since = clock::now();
    while (clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now_size = std::filesystem::file_size(file);
        if (now_size != size) {
            size = now_size;
            since = clock::now();
        } else if (clock::now() - since > std::chrono::milliseconds(300)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(IdleDriver, SleepsWithoutTimerWakesAndKeepsTheWavTimeline) {
    zbtest::WavDriver d(std::vector<std::string>{});  // both kinds installed
    d.file("SHORT.CMF", fixture::note_train(2, 24));  // half a second of music
    const auto first = d.music({"/PLAY:SHORT"});
    ASSERT_TRUE(settles(d.wav(), std::chrono::seconds(5))) << "the output never went to sleep";
    const pid_t pid = d.pid();
    const long before = wakes_of(pid);
    const double idle_from = d.since();
    d.wait_until(idle_from + 10);
    const long woken = wakes_of(pid) - before;
    std::printf("idle driver: %ld wakes in 10 s\n", woken);
    EXPECT_LE(woken, 10);

    const auto again = d.music({"/PLAY:SHORT"});
    d.wait_until(again.second + 1);
    int rate = 0;
    const auto s = d.finish(rate);
    ASSERT_GT(rate, 0);
    // The second play lies where it was played, after the silence slept through.
    const double u = d.start_took;
    EXPECT_GT(probe::rms(seconds(s, rate, first.second, first.second + 0.4)), 0.005);
    EXPECT_EQ(probe::rms(seconds(s, rate, first.second + 3, again.first - u)), 0);
    EXPECT_GT(probe::rms(seconds(s, rate, again.second, again.second + 0.4)), 0.005);
    // Silence that went missing would be the ten seconds slept through; a loaded machine can
    // leave the output a second behind the clock without losing any.
    EXPECT_NEAR(double(s.size()) / rate, d.since(), 2.0);
}

// The sound device, through SDL's disk device: closed while idle (SDL's own thread would
// wake for every buffer even paused), and open again for the next play.
TEST(IdleDriver, ClosesTheSoundDeviceAndOpensItForTheNextPlay) {
    zbtest::PrivateDriver d;
    const std::filesystem::path disk = d.runtime() / "device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", disk.c_str(), 1);
    const zbtest::RunResult started = d.start({"--output", "sdl", "--without", "midi"});
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    if (started.status != 0 && started.out.find("no sound device") != std::string::npos)
        GTEST_SKIP() << "SDL has no disk device here";
    ASSERT_EQ(started.status, 0) << started.out;
    const auto song = fixture::note_train(2, 24);
    d.write_file("SHORT.CMF", std::string(song.begin(), song.end()));
    d.music({"/PLAY:SHORT"});
    ASSERT_TRUE(std::filesystem::exists(disk));
    ASSERT_TRUE(settles(disk, std::chrono::seconds(5))) << "the device was never closed";
    const pid_t pid = d.driver_pid();
    const long before = wakes_of(pid);
    std::this_thread::sleep_for(std::chrono::seconds(5));  // the window measured
    const long woken = wakes_of(pid) - before;
    std::printf("idle driver on a sound device: %ld wakes in 5 s\n", woken);
    EXPECT_LE(woken, 5);

    d.music({"/PLAY:SHORT"});
    const auto sounds = [&] {
        std::ifstream in(disk, std::ios::binary);
        float x = 0;
        while (in.read(reinterpret_cast<char*>(&x), sizeof x))
            if (x != 0) return true;
        return false;
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!sounds() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(sounds()) << "no sound after the device was opened again";
    d.sbsim({"stop"});
}
