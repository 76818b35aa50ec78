// What no client may do to the running driver: leave descriptors behind in it, or keep it so
// busy with a file's events that it cannot answer, stop or end.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "raw_client.h"

namespace {

using namespace zbtest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Running or sleeping, not yet ended (a zombie has ended, whoever reaps it).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close_paren = line.rfind(')');
    return close_paren != std::string::npos && close_paren + 2 < line.size() &&
           line[close_paren + 2] != 'Z' && line[close_paren + 2] != 'X';
}

int open_descriptors(pid_t pid) {
    int n = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++n;
    return n;
}

Request function(Function f, uint16_t ax = 0) {
    Request r;
    r.bx = number(f);
    r.ax = ax;
    return r;
}

Request entry(uint16_t driver, sbsim::protocol::EntryFunction f, uint16_t ax) {
    Request r;
    r.kind = sbsim::protocol::RequestKind::entry;
    r.entry = driver;
    r.bx = number(f);
    r.ax = ax;
    return r;
}

Request load(Function f, const std::string& name) {
    Request r = function(f);
    r.name = name;
    return r;
}

Request status() {
    Request r;
    r.kind = sbsim::protocol::RequestKind::own;
    r.own = sbsim::protocol::OwnRequest::status;
    return r;
}

// One request and its answer; nothing when the driver did not answer.
std::optional<Answer> ask(const Raw& raw, const Request& r, int file = -1) {
    if (!raw.send(r, file)) return std::nullopt;
    return raw.answer();
}

TEST(RefusedLoads, LeaveNoDescriptorBehind) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        Function load;
        uint16_t answer;
        bool playing_first;  // FM plays a held note, so that a load of FM finds it active
    } cases[] = {
        {"kind not installed", {"--without", "midi"}, Function::midi_load, 1, false},
        {"no buffer", {"--without", "fm-buffer"}, Function::fm_load, 3, false},
        {"already active", {}, Function::fm_load, 27, true},
    };
    for (const Case& c : cases) {
        PrivateDriver d;
        ASSERT_EQ(d.start(c.options).status, 0) << c.what;
        d.write_file("SONG.CMF", held_note_cmf());
        if (c.playing_first) {
            ASSERT_EQ(d.music({"/play:SONG.CMF"}).status, 0) << c.what;
        }
        const pid_t pid = d.driver_pid();
        ASSERT_GT(pid, 0);
        const Raw raw(d);
        ASSERT_TRUE(ask(raw, availability()));
        const int before = open_descriptors(pid);
        const int file = open((d.work() / "SONG.CMF").c_str(), O_RDONLY | O_CLOEXEC);
        for (int i = 0; i < 1000; ++i) {
            const auto a = ask(raw, load(c.load, "SONG.CMF"), file);
            ASSERT_TRUE(a) << c.what << ' ' << i;
            ASSERT_EQ(a->out.ax, c.answer) << c.what;
        }
        close(file);
        EXPECT_EQ(open_descriptors(pid), before) << c.what;
        // The player, which hands its file over the same way, is still served.
        if (c.playing_first) {
            EXPECT_EQ(d.music({"/debug", "/play:SONG.CMF"}).out,
                      "Error M1008: Music process already active.\n");
        }
    }
}

// Ten thousand notes at the first tick of a file whose own clock runs at 65535 ticks a second,
// the end one tick later: played for ever, every frame of sound owes more events than it has
// time for.
std::string storm_cmf() {
    std::string music = delta(0) + bytes({0x90, 0x45, 0x7F});
    for (int i = 1; i < 10000; ++i) music += delta(0) + bytes({0x45, 0x7F});
    music += delta(1) + bytes({0x80, 0x45, 0x00});
    return cmf_file(65535, music);
}

// 33 bytes: a tempo of one microsecond a quarter at 32767 ticks a quarter and the end one tick
// later, so the music lasts a thirty-thousandth of a microsecond; repeated for ever, it would
// start again thousands of times in every frame of sound.
std::string storm_midi() {
    const std::string track = delta(0) + bytes({0xFF, 0x51, 0x03, 0x00, 0x00, 0x01}) + delta(1) +
                              bytes({0xFF, 0x2F, 0x00});
    return "MThd" + bytes({0, 0, 0, 6, 0, 0, 0, 1, 0x7F, 0xFF}) + "MTrk" +
           bytes({0, 0, 0, int(track.size())}) + track;
}

// Bytes of sound the driver has written into its WAV file so far.
std::uintmax_t wav_bytes(const std::filesystem::path& wav) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(wav, error);
    return error ? 0 : size;
}

// The bytes a second of sound takes in a WAV file: its header's byte rate.
uint32_t wav_byte_rate(const std::filesystem::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    unsigned char header[32] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.gcount() < 32) return 0;
    return uint32_t(header[28] | header[29] << 8 | header[30] << 16 | uint32_t(header[31]) << 24);
}

// Waits until the driver has rendered `seconds` more sound into `wav` than it held at the
// call: so much of the music has played, however slowly the machine runs. False after ten
// seconds of wall time without it.
bool rendered_more(const std::filesystem::path& wav, double seconds) {
    const auto deadline = Clock::now() + 10s;
    const std::uintmax_t from = wav_bytes(wav);
    uint32_t rate = 0;
    while (rate == 0 || wav_bytes(wav) < from + std::uintmax_t(seconds * rate)) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
        rate = wav_byte_rate(wav);
    }
    return true;
}

// The slowest of a few round trips of `r` on one connection.
Clock::duration slowest_answer(const Raw& raw, const Request& r) {
    Clock::duration slowest{};
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        EXPECT_TRUE(ask(raw, r));
        slowest = std::max(slowest, Clock::now() - start);
    }
    return slowest;
}

class EventStorm : public ::testing::TestWithParam<bool> {
  protected:
    // Starts the storm of MIDI (true) or FM (false) and lets a quarter second of it play.
    void start_storm() {
        ASSERT_EQ(d.start({"--output", "wav:" + wav.string()}).status, 0);
        // What starting each program costs on this machine with the driver idle: the storm may
        // add at most 100 ms to it (a loaded machine or a sanitizer build starts them slowly).
        sbsim_idle = d.sbsim({"status"}).took;
        music_idle = d.music({"/stop"}).took;
        midi = GetParam();
        if (!midi) {
            d.write_file("STORM.CMF", storm_cmf());
            ASSERT_EQ(d.music({"/play:STORM.CMF", "/repeat:-1"}).status, 0);
        } else {
            const std::string file = storm_midi();
            ASSERT_EQ(file.size(), 33u);
            d.write_file("STORM.MID", file);
            const Raw raw(d);
            const int fd = open((d.work() / "STORM.MID").c_str(), O_RDONLY | O_CLOEXEC);
            const auto loaded = ask(raw, load(Function::midi_load, "STORM.MID"), fd);
            close(fd);
            ASSERT_TRUE(loaded);
            ASSERT_EQ(loaded->out.ax, 0);
            ASSERT_TRUE(ask(raw, entry(sbsim::protocol::midi_functions.driver,
                                       sbsim::protocol::EntryFunction::repeat, 0xFFFF)));
            ASSERT_TRUE(ask(raw, function(Function::midi_play)));
        }
        ASSERT_TRUE(rendered_more(wav, 0.25)) << "the driver renders no sound during the storm";
        EXPECT_NE(d.sbsim({"status"}).out.find("playing STORM."), std::string::npos);
    }

    PrivateDriver d;
    const std::filesystem::path wav = d.work() / "storm.wav";
    bool midi = false;
    Clock::duration sbsim_idle{};
    Clock::duration music_idle{};
};

TEST_P(EventStorm, TheDriverAnswersAndStopsAtOnce) {
    start_storm();
    {
        const Raw raw(d);
        EXPECT_LT(slowest_answer(raw, status()), 100ms);
        EXPECT_LT(slowest_answer(raw, availability()), 100ms);
    }
    // The programs, from start to end, while the storm plays.
    const RunResult shown = d.sbsim({"status"});
    EXPECT_NE(shown.out.find("playing STORM."), std::string::npos) << shown.out;
    EXPECT_LT(shown.took, sbsim_idle + 100ms);
    const RunResult stopped = d.music({"/stop"});
    EXPECT_EQ(stopped.status, 0);
    EXPECT_LT(stopped.took, music_idle + 100ms);
    EXPECT_EQ(d.sbsim({"status"}).out.find("playing"), std::string::npos);
}

TEST_P(EventStorm, SbsimStopRemovesTheDriverAtOnce) {
    start_storm();
    const RunResult stopped = d.sbsim({"stop"});
    EXPECT_EQ(stopped.out, "sbsim: removed\n");
    EXPECT_LT(stopped.took, sbsim_idle + 100ms);
    EXPECT_EQ(d.sbsim({"status"}).status, 3);  // not installed
}

TEST_P(EventStorm, ATerminationSignalEndsTheDriverAtOnce) {
    start_storm();
    const pid_t pid = d.driver_pid();
    ASSERT_GT(pid, 0);
    const auto start = Clock::now();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    while (running(pid) && Clock::now() - start < 5s) std::this_thread::sleep_for(1ms);
    EXPECT_LT(Clock::now() - start, 100ms);
    EXPECT_FALSE(running(pid));
    EXPECT_EQ(d.sbsim({"status"}).status, 3);  // not installed
}

// More connections than the driver has slots for (64).
TEST(CrowdedSocket, IdleConnectionsMakeRoomOldestFirst) {
    PrivateDriver d;
    ASSERT_EQ(d.start().status, 0);
    std::vector<std::unique_ptr<Raw>> idle;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<Raw>(d));
        ASSERT_TRUE(idle.back()->connected);
    }
    const auto status = d.sbsim({"status"});
    EXPECT_EQ(status.status, 0) << status.out;
    d.write_file("SONG.CMF", held_note_cmf());
    EXPECT_EQ(d.music({"/debug", "/play:SONG.CMF"}).status, 0);
    EXPECT_NE(d.sbsim({"status"}).out.find("playing SONG.CMF"), std::string::npos);
    // The first ones made room; the last ones are still served.
    EXPECT_TRUE(idle.front()->closed_by_driver());
    EXPECT_TRUE(ask(*idle.back(), availability()));
}

TEST(CrowdedSocket, EverySlotBusyIsToldFromNoDriver) {
    PrivateDriver d;
    ASSERT_EQ(d.start().status, 0);
    // A request started and never finished holds its slot until it is cut off.
    const auto whole = frame(encode_request(availability()));
    std::vector<std::unique_ptr<Raw>> stalled;
    for (int i = 0; i < 64; ++i) {
        stalled.push_back(std::make_unique<Raw>(d));
        ASSERT_TRUE(stalled.back()->send_bytes({whole.begin(), whole.begin() + 6}));
    }
    // Busy once the driver has taken in every half request; until then a status gets a slot.
    RunResult busy = d.sbsim({"status"});
    for (const auto deadline = Clock::now() + 10s; busy.status == 0 && Clock::now() < deadline;)
        busy = d.sbsim({"status"});
    EXPECT_EQ(busy.status, 4);
    EXPECT_EQ(busy.out, "sbsim: installed, but busy\n");
    stalled.clear();
    EXPECT_EQ(d.sbsim({"status"}).status, 0);
    d.sbsim({"stop"});
    const auto gone = d.sbsim({"status"});
    EXPECT_EQ(gone.status, 3);
    EXPECT_EQ(gone.out, "sbsim: not installed\n");
}

TEST(CrowdedSocket, ABurstOfConnectionsIsServedWhole) {
    PrivateDriver d;
    ASSERT_EQ(d.start().status, 0);
    constexpr int clients = 200;
    std::atomic<int> answered{0};
    {
        std::vector<std::jthread> burst;
        for (int i = 0; i < clients; ++i) {
            burst.emplace_back([&] {
                // Each waits two seconds at most for its connection, as the player does.
                const Raw raw(d, {2, 0});
                if (raw.connected && ask(raw, availability())) ++answered;
            });
        }
    }
    EXPECT_EQ(answered.load(), clients);
}

// The log holds one valid UTF-8 JSON object a line, whatever bytes a name holds.
TEST(RequestLog, NamesInAnyBytesAreValidJson) {
    PrivateDriver d;
    ASSERT_EQ(d.start().status, 0);
    const struct {
        std::string file, logged;
    } cases[] = {
        {"chant\xc3\xa9.mid", "\"file\": \"CHANT\xc3\xa9.MID\""},
        {"caf\xe9.mid", "\"file\": \"CAF\\udce9.MID\""},
    };
    for (const auto& c : cases) {
        d.write_file(c.file, held_note_midi());
        const std::size_t mark = d.mark();
        EXPECT_EQ(d.music({"/play:" + c.file}).status, 0);
        d.music({"/stop"});
        std::string loads;
        for (const std::string& line : d.log_since(mark))
            if (line.find("\"file\"") != std::string::npos) loads += line;
        EXPECT_NE(loads.find(c.logged), std::string::npos) << loads;
    }
}

INSTANTIATE_TEST_SUITE_P(FmAndMidi, EventStorm, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "Midi" : "Fm"; });

}  // namespace
