// The music player run in this process against the driver in this process, beside the real
// `music` and `sbsim` programs talking over the socket: the same answers, the same requests
// logged, the same sound.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "music/playback.h"
#include "music/run_options.h"
#include "sbsim/audio/ending.h"
#include "sbsim/audio/limiter.h"
#include "sbsim/audio/output.h"
#include "sbsim/audio/paced_output.h"
#include "sbsim/audio/wav_file.h"
#include "sbsim/midi/midi_engine.h"
#include "sbsim/service/in_process_driver.h"
#include "tests/sbsim_audio/wav_driver.h"
#include "tests/sbsim_fm/fixtures.h"

namespace {

namespace fs = std::filesystem;
using sbsim::service::InProcessDriver;
using Lines = std::vector<std::string>;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> tune() {
    const std::string bytes = file_text(ZB_TUNE_CMF);
    return {bytes.begin(), bytes.end()};
}

// Runs with the working folder where `music` runs, as a page's player runs in its own folder.
class InFolder {
  public:
    explicit InFolder(const fs::path& folder) : before_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(before_); }

  private:
    fs::path before_;
};

// One command line through the player in this process; what it wrote.
std::string run_here(InProcessDriver& driver, const Lines& arguments, bool can_wait = true) {
    std::string said;
    music::run_options(
        arguments, driver,
        {.out = [&said](std::string_view text) { said += text; }, .can_wait = can_wait});
    return said;
}

Lines lines_of(const std::string& text) {
    Lines lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

std::unique_ptr<InProcessDriver> make_driver(const sbsim::service::ServiceOptions& options) {
    std::string error;
    auto driver = InProcessDriver::make(options, sbsim::default_output_rate, error);
    EXPECT_TRUE(driver) << error;
    return driver;
}

struct SessionCase {
    const char* what;
    std::vector<Lines> runs;
    Lines start_options = {};
};

TEST(InProcessDriver, AnswersAndLogsEveryRunAsTheSocketDriver) {
    const std::string game_tune = file_text(ZB_TUNE_CMF);
    const SessionCase cases[] = {
        {.what = "the game's start and stop",
         .runs = {{"/play:zabrik.cmf", "/repeat:-1", "/tempo:110"}, {"/stop"}}},
        {.what = "playback commands on FM music",
         .runs = {{"/debug", "/play:SONG", "/transpose:20", "/repeat:3", "/tempo:1000"},
                  {"/pause"},
                  {"/continue", "/tempo:-50", "/midifmt:ext"},
                  {"/debug", "/play:SONG"},
                  {"/stop", "/play", "/stop", "/stop"}}},
        {.what = "MIDI music, its formats and the FM-only commands",
         .runs = {{"/debug", "/play:TUNE.MID", "/midifmt:bas", "/midifmt:ge", "/tempo:50"},
                  {"/debug", "/pause", "/continue", "/stop", "/play"},
                  {"/stop"}}},
        {.what = "files missing, damaged or of the wrong kind",
         .runs = {{"/debug", "/play:NOTHERE", "/play:BROKEN.CMF", "/play:TEXT.TXT", "/play"},
                  {"/debug", "/play:SHORT.CMF", "/play:EMPTY"},
                  {"/debug", "/stop", "/play:SONG", "/midifmt:gen", "/play:SONG"}}},
        {.what = "a driver without MIDI",
         .runs = {{"/debug", "/play:TUNE.MID", "/play:SONG", "/stop"}},
         .start_options = {"--without", "midi"}},
        {.what = "a driver without an FM buffer",
         .runs = {{"/debug", "/play:SONG", "/tempo:100", "/repeat:1"}},
         .start_options = {"--without", "fm-buffer"}},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.what);
        zbtest::PrivateDriver d;
        d.write_file("zabrik.cmf", game_tune);
        const auto song = fixture::note_train(4, 24);
        d.write_file("SONG.CMF", std::string(song.begin(), song.end()));
        d.write_file("TUNE.MID", zbtest::held_note_midi());
        d.write_file("BROKEN.CMF", "CTMF\x01\x01garbage");
        d.write_file("TEXT.TXT", "not music at all\n");
        d.write_file("SHORT.CMF", "CT");
        d.write_file("EMPTY", "");
        ASSERT_EQ(d.start(c.start_options).status, 0);

        sbsim::service::ServiceOptions options;
        options.without_midi = c.start_options == Lines{"--without", "midi"};
        options.without_fm_buffer = c.start_options == Lines{"--without", "fm-buffer"};
        options.log_file = (d.runtime() / "in-process.jsonl").string();
        auto here = make_driver(options);
        ASSERT_TRUE(here);
        const InFolder in(d.work());

        std::size_t logged_here = 0;
        for (const Lines& run : c.runs) {
            SCOPED_TRACE(testing::PrintToString(run));
            const std::size_t mark = d.mark();
            const zbtest::RunResult there = d.music(run);
            const std::string said = run_here(*here, run);
            EXPECT_EQ(said, there.out);
            const Lines log = lines_of(file_text(options.log_file));
            const Lines run_log(log.begin() + std::ptrdiff_t(logged_here), log.end());
            logged_here = log.size();
            EXPECT_FALSE(run_log.empty());
            EXPECT_EQ(run_log, d.log_since(mark));
            // The sound moves on between runs, as the service's does.
            std::vector<float> sound(2 * here->step_frames() * 10);
            here->render_steps(sound.data(), 10);
        }
    }
}

// A WAIT cannot wait where the music moves on only between the caller's calls: it says so,
// with or without DEBUG, and the options after it run.
TEST(InProcessDriver, WaitRefusesAndTheOptionsAfterItRun) {
    zbtest::PrivateDriver d;
    const auto song = fixture::note_train(4, 24);
    d.write_file("SONG.CMF", std::string(song.begin(), song.end()));
    sbsim::service::ServiceOptions options;
    options.without_midi = true;
    auto here = make_driver(options);
    ASSERT_TRUE(here);
    const InFolder in(d.work());
    EXPECT_EQ(run_here(*here, {"/play:SONG", "/wait:3", "/stop"}, false),
              std::string(music::wait_refused) + "\n");
    EXPECT_EQ(run_here(*here, {"/debug", "/wait:3"}, false),
              "Error M1010: Music process not active.\n");
}

// MIDI music installed after the start, as the page installs it when it is first asked for.
TEST(InProcessDriver, MidiMusicInstalledLaterPlaysFromThen) {
    zbtest::PrivateDriver d;
    d.write_file("TUNE.MID", zbtest::held_note_midi());
    sbsim::service::ServiceOptions options;
    options.without_midi = true;
    auto here = make_driver(options);
    ASSERT_TRUE(here);
    const InFolder in(d.work());
    EXPECT_EQ(run_here(*here, {"/debug", "/play:TUNE.MID"}),
              "Error M1004: SBSIM not installed for MIDI commands.\n");
    std::string error;
    ASSERT_TRUE(here->install_midi(sbsim::default_soundfont, error)) << error;
    EXPECT_FALSE(here->install_midi(sbsim::default_soundfont, error));
    EXPECT_EQ(run_here(*here, {"/debug", "/play:TUNE.MID", "/midifmt:bas"}), "");
    std::vector<float> sound(2 * here->step_frames() * 20);
    here->render_steps(sound.data(), 20);
    EXPECT_TRUE(std::any_of(sound.begin(), sound.end(), [](float s) { return s != 0; }));
}

// 16-bit stereo samples as the WAV writer writes them.
std::vector<int16_t> wav_samples(const fs::path& path) {
    const std::string b = file_text(path);
    std::vector<int16_t> s;
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
        s.push_back(int16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8));
    return s;
}

std::ptrdiff_t onset(const std::vector<int16_t>& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) return std::ptrdiff_t(i & ~std::size_t{1});
    return -1;
}

// A WAV file of this test's own, removed after.
class TempWav {
  public:
    TempWav() {
        char pattern[] = "/tmp/zbinproc-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        path_ = pattern;
    }
    ~TempWav() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

constexpr std::size_t lead_steps = 30;  // past the start, where quiet engines stop rendering

// The driver in this process: `lead_steps` of silence, the run, and `/stop` before step
// `stop_step` (counted from the run), `steps` in all after the run.
std::vector<int16_t> render_here(const fs::path& folder, const Lines& run, std::size_t stop_step,
                                 std::size_t steps) {
    sbsim::service::ServiceOptions options;
    options.without_midi = true;
    auto here = make_driver(options);
    if (!here) return {};
    const InFolder in(folder);
    const std::size_t step = here->step_frames();
    TempWav temp;
    sbsim::WavFile wav;
    wav.open(temp.path().string(), here->mixer().rate());
    std::vector<float> sound(2 * step);
    for (std::size_t i = 0; i < lead_steps + steps; ++i) {
        if (i == lead_steps) run_here(*here, run);
        if (i == lead_steps + stop_step) run_here(*here, {"/stop"});
        here->render_steps(sound.data(), 1);
        wav.write(sound.data(), step);
    }
    wav.close();
    return wav_samples(temp.path());
}

// The first sample where the two differ, from `from`; the length of the shorter when none.
std::size_t first_difference(const std::vector<int16_t>& a, std::size_t a_from,
                             const std::vector<int16_t>& b, std::size_t b_from) {
    std::size_t i = 0;
    while (a_from + i < a.size() && b_from + i < b.size() && a[a_from + i] == b[b_from + i]) ++i;
    return i;
}

// The socket driver writes its WAV file in real time: each command lands at the start of one
// of its 10 ms steps, which the file shows. The driver here gets the run at a step of its
// own, and the stop at the step where the file's sound leaves the unstopped render. Empty
// when every sample is the same; else what differs.
std::string compare_with_socket(const std::vector<uint8_t>& file, const Lines& run,
                                double stop_after) {
    zbtest::WavDriver d;
    d.file("SONG.CMF", file);
    d.wait_until(0.5);
    const double played = d.music(run).second;
    d.wait_until(played + stop_after);
    const double stopped = d.music({"/stop"}).second;
    d.wait_until(stopped + 0.3);
    int rate = 0;
    d.finish(rate);
    const std::vector<int16_t> there = wav_samples(d.wav());
    const std::size_t step = 2 * std::size_t(rate) / sbsim::paced_steps_per_second;

    const std::size_t steps = there.size() / step;
    const std::vector<int16_t> unstopped = render_here(d.work(), run, steps, steps);
    const std::ptrdiff_t here_onset = onset(unstopped), there_onset = onset(there);
    if (here_onset < 0 || there_onset < 0) return "no sound";
    const std::ptrdiff_t shift = there_onset - (here_onset - std::ptrdiff_t(lead_steps * step));
    if (shift < 0 || shift % std::ptrdiff_t(step) != 0)
        return "the sound starts " + std::to_string(shift) + " samples into the file";
    const std::size_t run_at = std::size_t(shift), here_run_at = lead_steps * step;
    const std::size_t same = first_difference(unstopped, here_run_at, there, run_at);
    if (run_at + same >= there.size()) return "";  // the stop came once all was quiet
    // A fade's first sample may round as the unfaded one does.
    const std::size_t stop_step = same / step;
    const std::vector<int16_t> here = render_here(d.work(), run, stop_step, steps);
    const std::size_t end = first_difference(here, here_run_at, there, run_at);
    if (run_at + end < there.size())
        return "sample " + std::to_string(end) + " of " + std::to_string(there.size() - run_at) +
               " after the run differs: " + std::to_string(here[here_run_at + end]) + " here, " +
               std::to_string(there[run_at + end]) + " in the file";
    // The stop is silent within its fade and the limiter's look-ahead, on both sides.
    const std::size_t silent_from =
        run_at + stop_step * step +
        2 * std::size_t((sbsim::stop_fade_seconds + sbsim::limiter_lookahead_seconds) * rate + 1);
    for (std::size_t i = silent_from; i < there.size(); ++i)
        if (there[i] != 0) return "sound " + std::to_string(i - silent_from) + " after the fade";
    return "";
}

struct SoundCase {
    const char* what;
    std::vector<uint8_t> file;
    Lines run;
    double stop_after;  // seconds after the run
};

TEST(InProcessDriver, RendersTheSocketDriversSamplesAndStopsAsItDoes) {
    const SoundCase cases[] = {
        {"the game's start", tune(), {"/play:SONG", "/repeat:-1", "/tempo:110"}, 2.0},
        {"transposed, faster, repeated once, ended and rung out",
         fixture::note_train(4, 24),
         {"/play:SONG", "/transpose:-5", "/tempo:150", "/repeat:1"},
         1.5},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The socket allows one of the driver's steps between two requests of a run, rarely;
        // a fault shows again in a second run, such a step hardly ever does.
        std::string differs = compare_with_socket(c.file, c.run, c.stop_after);
        if (!differs.empty()) differs = compare_with_socket(c.file, c.run, c.stop_after);
        EXPECT_EQ(differs, "");
    }
}

}  // namespace
