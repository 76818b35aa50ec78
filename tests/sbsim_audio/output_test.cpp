#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "sbsim/audio/output.h"
#include "sbsim/audio/wav_file.h"
#include "sbsim/fm/fm_engine.h"
#include "tests/sbsim_fm/audio_probe.h"
#include "tests/sbsim_fm/fixtures.h"

namespace {

struct Wav {
    int rate = 0;
    std::vector<float> left;
};

Wav read_wav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    Wav w;
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return w;
    auto word = [&](std::size_t at) { return uint32_t(b[at] | b[at + 1] << 8); };
    auto dword = [&](std::size_t at) { return word(at) | word(at + 2) << 16; };
    EXPECT_EQ(word(22), 2u);
    EXPECT_EQ(word(34), 16u);
    w.rate = int(dword(24));
    uint32_t data = dword(40);
    EXPECT_EQ(data, b.size() - 44);
    for (std::size_t i = 44; i + 3 < b.size(); i += 4) {
        w.left.push_back(int16_t(word(i)) / 32768.0f);
    }
    return w;
}

// In a folder of its own: a name made from the process id can be left over from another user.
std::filesystem::path temp_wav(const char* name) {
    std::string folder = (std::filesystem::temp_directory_path() / "sbsim-wav-XXXXXX").string();
    if (!mkdtemp(folder.data())) return {};
    return std::filesystem::path(folder) / (std::string(name) + ".wav");
}

}  // namespace

TEST(Output, UnknownOrUnwritableOutputsAreRefused) {
    for (const char* choice : {"speaker", "wav:", "wav:/nonexistent-folder/x.wav", ""}) {
        std::string error;
        EXPECT_EQ(sbsim::make_output(choice, error), nullptr) << choice;
        EXPECT_FALSE(error.empty()) << choice;
    }
    std::string error;
    auto null = sbsim::make_output("null", error);
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->name(), "null");
    auto any = sbsim::make_output("auto", error);  // a device, or paced silence without one
    ASSERT_NE(any, nullptr) << error;
    EXPECT_GT(any->rate(), 0);
}

// The WAV output renders in real time and writes exactly what was mixed: what played up to
// the stop is there at its pitch, and silence follows within 50 ms of the stop's position.
TEST(Output, WavFileHoldsWhatPlayedAtItsRealTimePosition) {
    auto path = temp_wav("sbsim-output");
    std::string error;
    auto output = sbsim::make_output("wav:" + path.string(), error);
    ASSERT_NE(output, nullptr) << error;
    sbsim::Mixer mixer(output->rate());
    auto engine = sbsim::make_fm_engine(output->rate());
    ASSERT_TRUE(engine->load(fixture::held_note(69, 9600)));
    mixer.add(engine.get());
    {
        std::lock_guard<std::mutex> hold(mixer.lock());
        engine->play();
    }
    auto started = std::chrono::steady_clock::now();
    output->start(mixer);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    uint64_t stop_frame = 0;
    {
        std::lock_guard<std::mutex> hold(mixer.lock());
        engine->stop();
        stop_frame = mixer.frames_rendered();
    }
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    output->stop();

    Wav wav = read_wav(path);
    std::filesystem::remove_all(path.parent_path());
    ASSERT_EQ(wav.rate, output->rate());
    // Paced: what was rendered by the stop is about the time that had passed (with a few
    // steps of lead), not a burst.
    EXPECT_NEAR(double(stop_frame) / wav.rate, elapsed, 0.15);
    ASSERT_GT(wav.left.size(), stop_frame + wav.rate / 5);
    std::span<const float> s(wav.left);
    auto played = s.subspan(wav.rate / 5, stop_frame - wav.rate / 5);
    EXPECT_NEAR(probe::dominant_hz(played, wav.rate, 100, 2000), 440, 4.4);
    auto after = s.subspan(stop_frame + wav.rate / 20);
    EXPECT_LT(probe::rms(after), 1e-4);
}

// A tone of less than half a step would be written as nothing at all without dither; with
// it, it is there at its level in soft noise, and silence stays exact silence.
TEST(Output, WavFileDithersQuietSoundAndKeepsSilenceExact) {
    const auto path = temp_wav("sbsim-dither");
    constexpr int rate = 48000;
    constexpr double amplitude = 0.4 / 32767;
    std::vector<float> stereo;
    for (int i = 0; i < rate; ++i) {
        const auto x = float(amplitude * std::sin(2 * std::numbers::pi * 440 * i / rate));
        stereo.insert(stereo.end(), {x, x});
    }
    stereo.insert(stereo.end(), 2 * rate / 10, 0.0f);
    {
        sbsim::WavFile wav;
        ASSERT_TRUE(wav.open(path.string(), rate));
        wav.write(stereo.data(), stereo.size() / 2);
    }
    const Wav w = read_wav(path);
    std::filesystem::remove_all(path.parent_path());
    ASSERT_EQ(w.left.size(), stereo.size() / 2);
    const std::span<const float> tone(w.left.data(), rate), after(w.left.data() + rate, rate / 10);
    const double want = std::pow(amplitude * rate / 2, 2);  // a sine's power_at, to the step
    EXPECT_NEAR(probe::power_at(tone, rate, 440) / want, 1, 0.2);
    EXPECT_TRUE(std::ranges::all_of(after, [](float x) { return x == 0; }));
}

namespace {

// An engine that takes twice as long to render as its sound lasts.
class SlowEngine final : public sbsim::MusicEngine {
  public:
    explicit SlowEngine(int rate) : rate_(rate) {}
    bool load(std::vector<uint8_t>) override { return true; }
    bool loaded() const override { return true; }
    void play() override {}
    void stop() override {}
    void pause() override {}
    void resume() override {}
    bool playing() const override { return true; }
    bool paused() const override { return false; }
    int marker() const override { return 0; }
    void set_clock_divisor(uint16_t) override {}
    void set_transpose(int) override {}
    void set_repeat(uint16_t) override {}
    void render(float*, std::size_t frames) override {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>(2.0 * double(frames) / rate_);
        while (std::chrono::steady_clock::now() < until) {
        }
    }

  private:
    int rate_;
};

}  // namespace

// Behind real time, the output renders buffer after buffer; a request for the engines' lock
// still waits for one buffer at most, not for the output to catch up.
TEST(Output, ARequestWaitsForOneBufferAtMostWhenRenderingFallsBehind) {
    std::string error;
    auto output = sbsim::make_output("null", error);
    ASSERT_NE(output, nullptr) << error;
    sbsim::Mixer mixer(output->rate());
    SlowEngine engine(output->rate());
    mixer.add(&engine);
    output->start(mixer);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // well behind by now
    std::chrono::steady_clock::duration longest{};
    for (int i = 0; i < 30; ++i) {
        const auto asked = std::chrono::steady_clock::now();
        { std::lock_guard<std::mutex> hold(mixer.lock()); }
        longest = std::max(longest, std::chrono::steady_clock::now() - asked);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    output->stop();
    // A buffer of the null output is 10 ms of sound, 20 ms to render here. Without the yield
    // a request waits until the output catches up, which never happens: seconds. The bound
    // leaves room for a loaded machine that deschedules either thread for a while.
    EXPECT_LT(longest, std::chrono::milliseconds(250));
}
