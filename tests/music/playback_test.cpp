/*
 * Runs `music` against a driver that is really playing and checks the requests sent, the messages
 * shown and the state that `sbsim status` reports. The Playing fixture starts a driver with FM
 * only, BothKinds one with MIDI as well, and the Driver tests use the `sbsim` program by itself.
 * Most of the playing tests run `music` through a helper that keeps the result in `last` and
 * returns the log lines added by that run. The songs last ten seconds or less, so the steps of a
 * test rely on running well within that time.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "driver_fixture.h"
#include "request_signature.h"

namespace {

using zbtest::delta;
using zbtest::PrivateDriver;
using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so every test has its own driver, folders
// and log.
class Playing : public ::testing::Test {
  protected:
    // The driver must be up before any mark is taken. With MIDI left out, `music_available`
    // answers 1 and a playing song makes the status 1.
    void SetUp() override {
        ASSERT_EQ(d.start({"--without", "midi"}).status, 0);
        d.write_file("SONG.CMF", zbtest::held_note_cmf());
        d.write_file("MARKED.CMF", zbtest::marked_cmf());
    }
    // The mark is taken before the run and the log read after it, so the lines returned belong to
    // this run alone. The output and exit status stay in `last` until the next call.
    Lines requests_of(const Lines& args, const zbtest::RunInput& input = {}) {
        const auto mark = d.mark();
        last = d.music(args, input);
        return zbtest::signatures(d.log_since(mark));
    }
    // Only what a run asked, without the answers.
    Lines asked_of(const Lines& args) {
        const auto mark = d.mark();
        last = d.music(args);
        return zbtest::asked(d.log_since(mark));
    }
    PrivateDriver d;
    zbtest::RunResult last;
};

TEST_F(Playing, TheGamesStartLineOnACmfFileRepeatsAndSetsTheTempoFromTheFileClock) {
    // `-1` reaches the driver as the 16-bit value 65535. For the tempo, the word at offset 12 of
    // the loaded file is read, here 96 ticks per second. 110 percent of 96 is 105.6, cut to 105,
    // and the PC timer rate of 1,193,182 Hz divided by 105 gives 11363 when rounded down. The load
    // and the play come before both settings, in the order of the options.
    EXPECT_EQ(requests_of({"/play:SONG", "/repeat:-1", "/tempo:110"}),
              (Lines{"music_available 0000 -> 1", "music_status 0000 -> 0",
                     "music_buffer 0000 -> 0", "fm_load 0000 SONG.CMF -> 0", "fm_play 0000 -> 0",
                     "music_status 0000 -> 1", "driver_entry 0000 -> 0", "entry 0: repeat 65535",
                     "driver_entry 0000 -> 0", "music_buffer 0000 -> 0",
                     "own buffer_word 0 12 -> 96", "entry 0: clock_divisor 11363"}));
    EXPECT_EQ(last.out, "");
    const std::string status = d.sbsim({"status"}).out;
    // The status turns the divisor 11363 back into a rate, which comes to 105.0 Hz.
    EXPECT_NE(status.find("FM: playing SONG.CMF, clock 105.0 Hz, repeats until stopped\n"),
              std::string::npos)
        << status;

    const auto stop = requests_of({"/stop"});
    // The status is read again after the stop, and its change from 1 to 0 shows that the music has
    // ended.
    EXPECT_EQ(stop, (Lines{"music_available 0000 -> 1", "music_status 0000 -> 1",
                           "fm_stop 0000 -> 0", "music_status 0000 -> 0"}));
    EXPECT_NE(d.sbsim({"status"}).out.find("FM: stopped"), std::string::npos);
    // A new file brings its own clock; the repeat count stays.
    d.music({"/play:marked", "/transpose:-3"});
    EXPECT_NE(d.sbsim({"status"}).out.find("clock 96.0 Hz, repeats until stopped, transposed -3"),
              std::string::npos);
}

TEST_F(Playing, EntryPointValuesFollowTheirLimits) {
    // All the cases act on this one song, one after another. Each tempo is worked out from the
    // file's clock and not from the current one: `/tempo:100` gives 12428, the divisor for 96 Hz,
    // although an earlier case had halved the speed.
    d.music({"/play:song"});
    // Tempo is held between 50 and 250 percent: 1000 becomes 250, which is 240 Hz and divisor
    // 4971, and -50 becomes 50, which is 48 Hz and 24857. Transpose is held between -12 and 12,
    // and negative values appear as 16-bit numbers, so -12 reads 65524. Repeat is not held to a
    // limit but loses its upper bits: 70000 - 65536 = 4464. In `/tempo: 110` the blank parts the
    // number from its option, which leaves the tempo empty.
    const struct {
        std::string option;
        Lines entry;  // the entry-point call it makes; none for TEMPO 0
    } cases[] = {
        {"/tempo:110", {"entry 0: clock_divisor 11363"}},
        {"/tempo:1000", {"entry 0: clock_divisor 4971"}},
        {"/tempo:-50", {"entry 0: clock_divisor 24857"}},
        {"/tempo:0", {}},
        {"/tempo:abc", {}},
        {"/tempo:100", {"entry 0: clock_divisor 12428"}},
        // Arguments part at blanks only: a tab stays in the value, where read_number skips it.
        {"/tempo:\t110", {"entry 0: clock_divisor 11363"}},
        {"/tempo: 110", {}},
        {"/transpose:20", {"entry 0: transpose 12"}},
        {"/transpose:-30", {"entry 0: transpose 65524"}},
        {"/transpose:-3", {"entry 0: transpose 65533"}},
        {"/repeat:-1", {"entry 0: repeat 65535"}},
        {"/repeat:3", {"entry 0: repeat 3"}},
        {"/repeat:70000", {"entry 0: repeat 4464"}},
    };
    for (const auto& c : cases) {
        Lines entries;
        for (const std::string& s : requests_of({c.option})) {
            // The test is on the start of the line, so the `driver_entry` requests are left out.
            if (s.starts_with("entry")) entries.push_back(s);
        }
        EXPECT_EQ(entries, c.entry) << c.option;
    }
}

TEST_F(Playing, OptionsForTheOtherKindAreRefusedWhileFmPlays) {
    d.music({"/play:song"});
    const auto mark = d.mark();
    // The same option is given twice, before and after `/debug`, and only the second refusal is
    // printed. Neither sends `midi_format`.
    EXPECT_EQ(d.music({"/midifmt:ext", "/debug", "/midifmt:ext"}).out,
              "Error M1006: Command not allowed for FM music.\n");
    EXPECT_EQ(zbtest::asked(d.log_since(mark)),
              (Lines{"music_available 0000", "music_status 0000"}));
    // Paused music is still active music.
    d.music({"/pause"});
    EXPECT_EQ(d.music({"/debug", "/midifmt:ext"}).out,
              "Error M1006: Command not allowed for FM music.\n");
    d.music({"/continue"});
    EXPECT_NE(d.sbsim({"status"}).out.find("FM: playing SONG.CMF"), std::string::npos);
}

TEST_F(Playing, WaitEndsOnItsMarkerOnTheEndAndOnEsc) {
    // Ends when the driver reports marker 3.
    Lines wait = requests_of({"/play:marked", "/wait:3"});
    // `back()` on an empty list is undefined, so the test has to stop here if nothing was logged.
    ASSERT_FALSE(wait.empty());
    // The last request is the poll that answered 3, so the program asks nothing more once its
    // marker has come.
    EXPECT_EQ(wait.back(), "fm_marker 0000 -> 3");

    // Marker 7 never comes: the wait ends with the music.
    wait = requests_of({"/play:marked", "/wait:7"});
    ASSERT_FALSE(wait.empty());
    // An answer of 0 here means that the music is over, which ends a wait for a marker that never
    // arrives.
    EXPECT_EQ(wait.back(), "fm_marker 0000 -> 0");

    // Esc ends it while the music goes on; another key before it is discarded.
    wait = requests_of({"/play:song", "/wait:9"}, {"x\x1b", std::chrono::milliseconds(300)});
    ASSERT_FALSE(wait.empty());
    EXPECT_TRUE(wait.back().starts_with("fm_marker 0000 -> ")) << wait.back();
    // Neither 0 nor 9, so the wait ended neither with the music nor at its marker, which leaves
    // the key.
    EXPECT_NE(wait.back(), "fm_marker 0000 -> 0");
    EXPECT_NE(wait.back(), "fm_marker 0000 -> 9");
    EXPECT_NE(d.sbsim({"status"}).out.find("FM: playing SONG.CMF"), std::string::npos);
    // The driver is asked at most ten times a second: about three times in those 300 ms.
    const auto polls = std::count_if(wait.begin(), wait.end(), [](const std::string& line) {
        return line.starts_with("fm_marker");
    });
    // Three polls are expected; the limit of six leaves room for a slow start of the program, yet
    // still catches a loop that polls without pausing.
    EXPECT_LE(polls, 6);
}

// A new descriptor takes the lowest free number. With standard output closed, the connection to
// the driver could become descriptor 1, and a message would then be written into it. Writing to a
// pipe without a reader raises SIGPIPE, which ends a program by default.
TEST_F(Playing, OddStandardStreamsCostOnlyTheMessages) {
    // A closed stream must not become the driver's connection, and a reader that went away
    // must not end the run: the option after the failed one still plays.
    const struct {
        zbtest::Streams streams;
        const char* name;
    } cases[] = {
        {zbtest::Streams::output_closed, "standard output closed"},
        {zbtest::Streams::all_closed, "all three closed"},
        {zbtest::Streams::output_unread, "standard output a pipe nobody reads"},
    };
    for (const auto& c : cases) {
        // The case before leaves SONG.CMF playing, and a load would be refused while it does.
        d.music({"/stop"});
        const auto mark = d.mark();
        // The missing file makes the program write a message to the odd stream before it comes to
        // the song.
        const auto run = d.music({"/debug", "/play:missing", "/play:song"}, {"", {}, c.streams});
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        const Lines asked = zbtest::asked(d.log_since(mark));
        // Looked for in the driver's log, since the run's own output cannot show that the second
        // option was reached.
        EXPECT_TRUE(std::ranges::find(asked, "fm_play 0000") != asked.end()) << c.name;
        EXPECT_NE(d.sbsim({"status"}).out.find("FM: playing SONG.CMF"), std::string::npos)
            << c.name;
    }
}

TEST_F(Playing, AKilledDriverLeavesAStaleSocketThatTheNextStartCleansUp) {
    d.music({"/play:song"});
    // The id is asked for through the socket, so it has to be fetched while the driver still
    // answers.
    const pid_t pid = d.driver_pid();
    // Must stop the test on a failure: `kill` with 0 or a negative number signals a whole group of
    // processes instead of one.
    ASSERT_GT(pid, 0);
    // SIGKILL cannot be caught, so the driver has no chance to remove its socket.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Gone once its socket refuses; reaping the process may take longer.
    while (d.driver_pid() == pid) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The file is still there although nothing answers on it, which is the state the rest of the
    // test needs.
    EXPECT_TRUE(std::filesystem::exists(d.runtime() / "sbsim" / "socket"));

    const auto silent = d.music({"/debug", "/play:song", "/stop"});
    EXPECT_EQ(silent.out, "");
    // Status 3 means not installed; a socket file alone does not count as a driver.
    EXPECT_EQ(d.sbsim({"status"}).status, 3);

    const auto again = d.start({"--without", "midi"});
    // It says `installed` and not `already installed`, so the leftover socket was not taken for a
    // running driver.
    EXPECT_EQ(again.out, "sbsim: installed\n");
    EXPECT_EQ(d.music({"/debug", "/play:song"}).out, "");
    EXPECT_NE(d.sbsim({"status"}).out.find("FM: playing SONG.CMF"), std::string::npos);
}

// Both kinds installed, as the driver starts by default.
class BothKinds : public Playing {
  protected:
    // Replaces the base SetUp and does not call it, since that would start a driver without MIDI.
    // Both songs share the name SONG, so a play without an extension picks SONG.MID.
    void SetUp() override {
        ASSERT_EQ(d.start().status, 0);
        d.write_file("SONG.CMF", zbtest::held_note_cmf());
        d.write_file("SONG.MID", zbtest::held_note_midi());
    }
    // Asks the driver afresh each time, so the answer is its state at that moment.
    bool status_says(const std::string& text) {
        return d.sbsim({"status"}).out.find(text) != std::string::npos;
    }
};

TEST_F(BothKinds, TheGamesStartLineOnAMidiFilePlaysAndRefusesRepeatAndTempo) {
    // 17 is 1 for FM plus 16 for MIDI, and the status of 16 afterwards means that only MIDI is
    // playing. Repeat and tempo are FM commands, so no `driver_entry` follows.
    EXPECT_EQ(
        requests_of({"/play:song", "/repeat:-1", "/tempo:110"}),
        (Lines{"music_available 0000 -> 17", "music_status 0000 -> 0", "music_buffer 0004 -> 0",
               "midi_load 0000 SONG.MID -> 0", "midi_play 0000 -> 0", "music_status 0000 -> 16"}));
    EXPECT_EQ(last.out, "");
    EXPECT_TRUE(status_says("MIDI: playing SONG.MID"));

    // Shown only after DEBUG; nothing reaches the driver.
    EXPECT_EQ(
        asked_of({"/repeat:-1", "/debug", "/repeat:-1", "/tempo:110", "/transpose:2", "/wait:1"}),
        (Lines{"music_available 0000", "music_status 0000"}));
    // Five options are refused but four messages appear, because the first `/repeat` stands before
    // `/debug`.
    EXPECT_EQ(last.out,
              "Error M1006: Command not allowed for MIDI music.\n"
              "Error M1006: Command not allowed for MIDI music.\n"
              "Error M1006: Command not allowed for MIDI music.\n"
              "Error M1006: Command not allowed for MIDI music.\n");

    EXPECT_EQ(asked_of({"/midifmt:extended"}),
              (Lines{"music_available 0000", "music_status 0000", "midi_format 0002"}));
    EXPECT_TRUE(status_says("format EXTENDED"));

    // The status falls from 16 to 0, and the song stays loaded for a later replay.
    EXPECT_EQ(requests_of({"/stop"}),
              (Lines{"music_available 0000 -> 17", "music_status 0000 -> 16", "midi_stop 0000 -> 0",
                     "music_status 0000 -> 0"}));
    EXPECT_TRUE(status_says("MIDI: stopped, SONG.MID loaded"));
}

TEST_F(BothKinds, BothCanPlayAtOnceAndStopTakesMidiFirst) {
    // The extensions are needed here, as plain `song` would find SONG.MID both times. The second
    // load is accepted because only music of the same kind blocks it.
    d.music({"/play:song.cmf"});
    d.music({"/play:song.mid"});
    EXPECT_TRUE(status_says("FM: playing SONG.CMF"));
    EXPECT_TRUE(status_says("MIDI: playing SONG.MID"));
    // FM commands are allowed while both play.
    const Lines tempo = requests_of({"/debug", "/tempo:200"});
    EXPECT_EQ(last.out, "");
    // 200 percent of 96 is 192 Hz, and 1,193,182 / 192 gives 6214 when rounded down.
    EXPECT_EQ(tempo.back(), "entry 0: clock_divisor 6214");
    // One `/stop` ends one kind only. MIDI goes first and FM plays on until the second `/stop`.
    EXPECT_EQ(asked_of({"/stop"}), (Lines{"music_available 0000", "music_status 0000",
                                          "midi_stop 0000", "music_status 0000"}));
    EXPECT_TRUE(status_says("FM: playing SONG.CMF"));
    EXPECT_EQ(asked_of({"/stop"}), (Lines{"music_available 0000", "music_status 0000",
                                          "fm_stop 0000", "music_status 0000"}));
    EXPECT_TRUE(status_says("FM: stopped"));
}

TEST_F(BothKinds, ReplayTriesMidiFirstThenFm) {
    // Only FM loaded: MIDI's buffer is allocated but empty, so MIDI does not start and FM does.
    d.music({"/play:song.cmf", "/stop"});
    // An allocated buffer does not show whether a song is in it, so `midi_play` is tried and the
    // status read again to see whether it worked. Only then does FM get its turn.
    EXPECT_EQ(asked_of({"/debug", "/play:"}),
              (Lines{"music_available 0000", "music_status 0000", "music_buffer 0004",
                     "midi_play 0000", "music_status 0000", "fm_play 0000", "music_status 0000"}));
    // The MIDI attempt that came to nothing is not reported, even after `/debug`, because the
    // replay as a whole succeeded.
    EXPECT_EQ(last.out, "");
    EXPECT_TRUE(status_says("FM: playing SONG.CMF"));

    // While FM plays, a replay starts FM again.
    EXPECT_EQ(asked_of({"/start"}), (Lines{"music_available 0000", "music_status 0000",
                                           "fm_play 0000", "music_status 0000"}));

    // Leaves both kinds stopped and loaded, so the next replay has a real choice to make.
    d.music({"/stop", "/play:song.mid", "/stop"});
    // MIDI starts at the first try, so the list ends without an `fm_play`.
    EXPECT_EQ(asked_of({"/play:"}),
              (Lines{"music_available 0000", "music_status 0000", "music_buffer 0004",
                     "midi_play 0000", "music_status 0000"}));
    EXPECT_TRUE(status_says("MIDI: playing SONG.MID"));
}

TEST_F(BothKinds, PlayingBothKindsTheDriverRunsNoIdleThreads) {
    d.music({"/play:song.cmf"});
    d.music({"/play:song.mid"});
    // The threads must be counted while both kinds are playing, so the test stops if MIDI is not.
    ASSERT_TRUE(status_says("MIDI: playing SONG.MID"));
    const pid_t pid = d.driver_pid();
    ASSERT_GT(pid, 0);
    std::size_t threads = 0;
    // On Linux this folder holds one entry for each thread of the process, so counting the entries
    // counts the threads.
    for ([[maybe_unused]] const auto& t :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        ++threads;
    // Its requests and the paced output: no pool left behind by the synthesizer.
    EXPECT_LE(threads, 2u);
}

TEST(Driver, StartStopAndStatusSayWhatTheyDid) {
    PrivateDriver d;
    EXPECT_EQ(d.sbsim({"status"}).out, "sbsim: not installed\n");
    EXPECT_EQ(d.sbsim({"status"}).status, 3);
    EXPECT_EQ(d.start().out, "sbsim: installed\n");
    // A second start without options leaves the running driver alone and says so.
    EXPECT_EQ(d.sbsim({"start"}).out, "sbsim: already installed\n");
    const auto status = d.sbsim({"status"});
    EXPECT_EQ(status.status, 0);
    EXPECT_TRUE(status.out.starts_with("sbsim: installed\n")) << status.out;

    const auto folder = std::filesystem::status(d.runtime() / "sbsim").permissions();
    const auto socket = std::filesystem::status(d.runtime() / "sbsim" / "socket").permissions();
    // The mask drops special bits such as set-group-id and leaves the nine ordinary ones. The
    // folder must be open to its owner only, and the socket must give its owner reading and
    // writing and others nothing.
    EXPECT_EQ(folder & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    EXPECT_EQ(socket & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    EXPECT_EQ(d.sbsim({"stop"}).out, "sbsim: removed\n");
    // An orderly stop takes the socket away, unlike a killed driver, which leaves it behind.
    EXPECT_FALSE(std::filesystem::exists(d.runtime() / "sbsim" / "socket"));
    EXPECT_EQ(d.sbsim({"stop"}).out, "sbsim: not installed\n");
    EXPECT_EQ(d.start().out, "sbsim: installed\n");
    // The options differ from those of the running driver, so the start has to report failure even
    // though a driver is there.
    const auto again = d.sbsim({"start", "--output", "nowhere"});
    EXPECT_EQ(again.out, "sbsim: already installed\n");
    EXPECT_EQ(again.status, 1) << "its options were not applied";
}

TEST(Driver, HelpGoesToStandardOutputAndSucceeds) {
    PrivateDriver d;
    // The three spellings must give the same answer, on standard output and with status 0.
    for (const char* asked : {"--help", "-h", "help"}) {
        const auto help = d.sbsim({asked});
        EXPECT_EQ(help.status, 0) << asked;
        EXPECT_TRUE(help.out.starts_with("Usage: sbsim start")) << asked;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << asked;
    }
    const auto version = d.sbsim({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("sbsim ")) << version.out;
    EXPECT_EQ(d.sbsim({"status"}).status, 3);  // asking for help installs nothing
}

// Status 2 marks a command line that is wrong in itself: no command, an unknown one, an unknown
// kind, or an option that does not belong to `stop`. Status 1 marks a correct command that could
// not be carried out, here because of its output.
TEST(Driver, RefusesBadCommandLinesAndOutputs) {
    PrivateDriver d;
    EXPECT_EQ(d.sbsim({}).status, 2);
    EXPECT_EQ(d.sbsim({"begin"}).status, 2);
    EXPECT_EQ(d.sbsim({"start", "--without", "drums"}).status, 2);
    EXPECT_EQ(d.sbsim({"stop", "--foreground"}).status, 2);
    EXPECT_EQ(d.sbsim({"start", "--output", "nowhere"}).status, 1);
    // After all these refusals no driver may be left running.
    EXPECT_EQ(d.sbsim({"status"}).status, 3);
}

TEST(Driver, AStartThatCannotMakeItsReadyPipeSaysWhy) {
    PrivateDriver d;
    int out[2];
    // Close-on-exec keeps the two original ends out of the new program. The copies made by `dup2`
    // do not inherit the flag, so standard output and standard error survive the `execve`.
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    // Made before the fork: the child calls only async-signal-safe functions.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + d.runtime().string(),
                                    "XDG_CONFIG_HOME=" + d.config().string()};
    // The inherited environment is copied without the two XDG variables, so that the fixture's
    // values are the only ones and the program stays in its private folders.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with("XDG_RUNTIME_DIR=") && !entry.starts_with("XDG_CONFIG_HOME="))
            env.emplace_back(entry);
    }
    std::vector<char*> envp;
    // These pointers lead into the strings of `env`, which must not grow or change from here until
    // the child has called `execve`.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        // Closes whatever else the test process had open, so that the first free number is 3 and
        // the limit below has an exact effect.
        close_range(3, ~0U, 0);
        // Room for the standard streams and the lock only.
        const rlimit four{4, 4};
        // The limit lets descriptor numbers 0 to 3 exist. The streams and the lock use all four,
        // so `pipe2`, which needs two more, fails with EMFILE.
        setrlimit(RLIMIT_NOFILE, &four);
        char* const argv[] = {const_cast<char*>(ZB_SBSIM_PROGRAM), const_cast<char*>("start"),
                              const_cast<char*>("--output"), const_cast<char*>("null"), nullptr};
        execve(ZB_SBSIM_PROGRAM, argv, envp.data());
        // Reached only if `execve` failed. `_exit` skips the exit handlers and stream buffers
        // copied from the parent, and 127 cannot be mistaken for the expected status 1.
        _exit(127);
    }
    // The parent's writing end must go, or the read loop below would never see the end of the
    // data.
    close(out[1]);
    std::string said;
    char buffer[256];
    // Reads until the last writing end is closed, and does so before `waitpid`, so the child
    // cannot get stuck on a full pipe while the parent waits for it.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The exit status has a meaning only if the child ended by itself, so that is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(said, "sbsim: cannot start the driver: pipe2: Too many open files\n");
    // The failed start must leave no driver behind.
    EXPECT_EQ(d.sbsim({"status"}).status, 3);
}

}  // namespace
