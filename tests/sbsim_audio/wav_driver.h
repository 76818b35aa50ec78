// A private driver rendering into a WAV file, for tests that check what it really played.
// Commands are sent at wall-clock moments; the paced output puts each one at about the same
// place in the file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "driver_fixture.h"

namespace zbtest {

using clock_type = std::chrono::steady_clock;

inline std::vector<float> wav_left(const std::filesystem::path& path, int& rate) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> left;
    if (b.size() < 44) return left;
    rate = int(b[24] | b[25] << 8 | b[26] << 16 | b[27] << 24);
    for (std::size_t i = 44; i + 3 < b.size(); i += 4) {
        left.push_back(int16_t(b[i] | b[i + 1] << 8) / 32768.0f);
    }
    return left;
}

// A driver rendering into a WAV file, and when each command was sent, in seconds from the
// moment the driver was asked to start. The file position of a moment t lies between
// t - start_took and t.
class WavDriver {
  public:
    explicit WavDriver(std::vector<std::string> options = {"--without", "midi"}) {
        launched_ = clock_type::now();
        options.insert(options.begin(), {"--output", "wav:" + wav_.string()});
        auto r = driver_.start(options);
        EXPECT_EQ(r.status, 0) << r.out;
        start_took = since();
    }
    double since() const {
        return std::chrono::duration<double>(clock_type::now() - launched_).count();
    }
    void file(const std::string& name, const std::vector<uint8_t>& bytes) {
        driver_.write_file(name, std::string(bytes.begin(), bytes.end()));
    }
    // Runs `music` with the arguments; the moments just before and after.
    std::pair<double, double> music(const std::vector<std::string>& arguments) {
        double before = since();
        driver_.music(arguments);
        return {before, since()};
    }
    void wait_until(double t) const {
        double now = since();
        if (t > now) std::this_thread::sleep_for(std::chrono::duration<double>(t - now));
    }
    RunResult sbsim(const std::vector<std::string>& arguments) { return driver_.sbsim(arguments); }
    // After finish(): the same user's driver again, without sound.
    RunResult start_silent(const std::vector<std::string>& options) {
        return driver_.start(options);
    }
    pid_t pid() const { return driver_.driver_pid(); }
    std::filesystem::path settings() const { return driver_.config() / "sbsim" / "sbsim.toml"; }
    // What `sbsim status` says now.
    std::string status() { return driver_.sbsim({"status"}).out; }
    // Runs `music` and returns its standard output.
    std::string music_output(const std::vector<std::string>& arguments) {
        return driver_.music(arguments).out;
    }
    // Stops the driver once the file holds every moment up to now: the file runs up to
    // start_took behind the clock.
    std::vector<float> finish(int& rate) {
        wait_until(since() + start_took);
        driver_.sbsim({"stop"});
        return wav_left(wav_, rate);
    }
    // The file itself; the work folder `music` runs in.
    const std::filesystem::path& wav() const { return wav_; }
    const std::filesystem::path& work() const { return driver_.work(); }
    double start_took = 0;

  private:
    PrivateDriver driver_;
    std::filesystem::path wav_ = driver_.runtime() / "out.wav";
    clock_type::time_point launched_;
};

inline std::span<const float> seconds(const std::vector<float>& s, int rate, double from,
                                      double to) {
    auto a = std::min(s.size(), std::size_t(std::max(0.0, from) * rate));
    auto b = std::min(s.size(), std::size_t(std::max(0.0, to) * rate));
    return std::span<const float>(s).subspan(a, b > a ? b - a : 0);
}

}  // namespace zbtest
