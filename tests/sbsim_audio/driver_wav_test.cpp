// The whole road: the music player's commands to a private driver whose output is a WAV
// file, checked on what the driver really rendered. Commands are sent at wall-clock moments;
// the paced output puts each one at about the same place in the file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "driver_fixture.h"
#include "tests/sbsim_fm/audio_probe.h"
#include "tests/sbsim_fm/fixtures.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::vector<float> wav_left(const std::filesystem::path& path, int& rate) {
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
    WavDriver() {
        launched_ = clock_type::now();
        auto r = driver_.start({"--output", "wav:" + wav_.string(), "--without", "midi"});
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
    std::vector<float> finish(int& rate) {
        driver_.sbsim({"stop"});
        return wav_left(wav_, rate);
    }
    double start_took = 0;

  private:
    zbtest::PrivateDriver driver_;
    std::filesystem::path wav_ = driver_.runtime() / "out.wav";
    clock_type::time_point launched_;
};

std::span<const float> seconds(const std::vector<float>& s, int rate, double from, double to) {
    auto a = std::min(s.size(), std::size_t(std::max(0.0, from) * rate));
    auto b = std::min(s.size(), std::size_t(std::max(0.0, to) * rate));
    return std::span<const float>(s).subspan(a, b > a ? b - a : 0);
}

double mean_interval(std::span<const float> s, int rate) {
    auto on = probe::onsets(s, rate, 0.01);
    if (!on.empty() && on.front() == 0) on.erase(on.begin());  // a note already sounding
    if (on.size() < 3) return 0;
    return double(on.back() - on.front()) / double(on.size() - 1) / rate;
}

}  // namespace

TEST(DriverWav, PitchTranspositionTempoAndStop) {
    WavDriver d;
    d.file("TRAIN.CMF", fixture::note_train(60, 24));  // A4 every quarter second
    auto play = d.music({"/PLAY:TRAIN"});
    d.wait_until(play.second + 1.5);
    auto up = d.music({"/TRANSPOSE:12"});
    d.wait_until(up.second + 1.5);
    auto fast = d.music({"/TRANSPOSE:0", "/TEMPO:200"});
    d.wait_until(fast.second + 1.5);
    auto stop = d.music({"/STOP"});
    d.wait_until(stop.second + 0.5);
    int rate = 0;
    auto s = d.finish(rate);
    ASSERT_GT(rate, 0);
    const double u = d.start_took;  // how far a moment may lie before its file position

    auto plain = seconds(s, rate, play.second + 0.3, up.first - u);
    EXPECT_NEAR(probe::dominant_hz(plain, rate, 100, 2000), 440, 4.4);
    auto octave = seconds(s, rate, up.second + 0.3, fast.first - u);
    EXPECT_NEAR(probe::dominant_hz(octave, rate, 100, 2000), 880, 8.8);
    double normal = mean_interval(plain, rate);
    double doubled = mean_interval(seconds(s, rate, fast.second + 0.3, stop.first - u), rate);
    EXPECT_NEAR(normal, 0.25, 0.01);
    EXPECT_NEAR(doubled, normal / 2, 0.01);
    EXPECT_LT(probe::rms(seconds(s, rate, stop.second + 0.05, stop.second + 0.5)), 1e-4);
}

TEST(DriverWav, PauseContinueAndRepeatUntilStopped) {
    WavDriver d;
    d.file("SHORT.CMF", fixture::note_train(2, 24));  // half a second of music
    auto play = d.music({"/PLAY:SHORT", "/REPEAT:-1"});
    d.wait_until(play.second + 2.0);
    auto pause = d.music({"/PAUSE"});
    d.wait_until(pause.second + 0.6);
    auto go_on = d.music({"/CONTINUE"});
    d.wait_until(go_on.second + 1.0);
    int rate = 0;
    auto s = d.finish(rate);
    ASSERT_GT(rate, 0);
    const double u = d.start_took;

    auto before_pause = seconds(s, rate, play.second + 0.2, pause.first - u);
    EXPECT_GE(probe::onsets(before_pause, rate, 0.01).size(), 5u);  // beyond its two notes
    EXPECT_LT(probe::rms(seconds(s, rate, pause.second + 0.05, go_on.first - u)), 1e-4);
    auto after = seconds(s, rate, go_on.second + 0.1, go_on.second + 1.0);
    EXPECT_GE(probe::onsets(after, rate, 0.01).size(), 2u);
}

TEST(DriverWav, TheGameStartLinePlaysItsTune) {
    WavDriver d;
    std::ifstream in(ZB_TUNE_CMF, std::ios::binary);
    d.file("ZABRIK.CMF", std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}));
    auto play = d.music({"/PLAY:ZABRIK.CMF", "/REPEAT:-1", "/TEMPO:110"});
    d.wait_until(play.second + 1.5);
    int rate = 0;
    auto s = d.finish(rate);
    EXPECT_GT(probe::rms(seconds(s, rate, play.second + 0.2, play.second + 1.4)), 0.02);
}
