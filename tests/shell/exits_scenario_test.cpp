// How runs end: a report for missing data files, the error trap for bad ones, the music stop
// command, and the exit status, as standard output, standard error and the trace show them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scenario_test_support.h"

namespace zbtest {
namespace {

const std::string kStartGame =
    std::to_string(kMenuTick) + " tap Enter\n" + std::to_string(kMenuTick + 12) + " tap Space\n";

class ExitsTest : public ::testing::Test {
  protected:
    GameDir dir;
};

// A data file found nowhere: named with every place looked, before anything is shown.
TEST_F(ExitsTest, MissingDataFilesAreNamedWithEveryPlaceLookedBeforeTheStart) {
    const std::string user_setup = (dir.home_dir() / ".config/zabrik/setup.zb").string();
    const struct {
        const char* file;
        std::vector<std::string> places;  // besides the current directory
    } cases[] = {
        {"zbla.pix", {}},
        {"pal.stp", {}},
        {"levels.zb", {}},
        {"setup.zb", {user_setup}},
    };
    for (const auto& c : cases) {
        dir.write_standard_fixtures();
        dir.remove(c.file);
        const std::string data = (dir.out_dir() / "no-data").string();
        RunResult r = dir.run({"--data", data});
        EXPECT_EQ(r.exit_status, 1) << c.file;
        EXPECT_TRUE(r.out.empty()) << c.file << ": " << r.out;
        EXPECT_TRUE(r.trace.empty()) << c.file;
        EXPECT_TRUE(r.music_calls.empty()) << c.file;
        std::vector<std::string> places = {(dir.game_dir() / c.file).string()};
        places.insert(places.end(), c.places.begin(), c.places.end());
        places.push_back(data + "/" + c.file);
        std::string expected = "zabrik: cannot find " + std::string(c.file) + "; looked for:\n";
        for (const std::string& place : places) expected += "  " + place + "\n";
        EXPECT_EQ(r.err.substr(0, expected.size()), expected) << c.file;
        // Then the installation's folders, which the test cannot know in advance.
        EXPECT_EQ(r.err.find("cannot find", expected.size()), std::string::npos) << r.err;
    }
}

// The data from a --data folder; the settings from the user's copy, made from that folder's
// default the first time and then kept, edits and all.
TEST_F(ExitsTest, DataFromAnotherFolderAndSettingsOfTheUsersOwn) {
    const std::filesystem::path data = dir.out_dir() / "data";
    std::filesystem::create_directories(data);
    dir.write_standard_fixtures("01");
    for (const char* file : {"zbla.pix", "pal.stp", "levels.zb", "setup.zb"})
        std::filesystem::rename(dir.game_dir() / file, data / file);
    const std::filesystem::path user_setup = dir.home_dir() / ".config/zabrik/setup.zb";

    RunResult first = dir.run({"--data", data.string()}, kStartGame);
    EXPECT_EQ(first.exit_status, 0) << first.err;
    EXPECT_TRUE(last_output_is(first.out, {"", kExitText})) << first.out;
    EXPECT_EQ(read_file(user_setup), "01\r\n");

    std::ofstream(user_setup, std::ios::binary) << "11edited.cmf\r\n";
    RunResult second = dir.run({"--data", data.string()}, kStartGame);
    EXPECT_EQ(second.exit_status, 0) << second.err;
    EXPECT_EQ(read_file(user_setup), "11edited.cmf\r\n");
    EXPECT_EQ(
        second.commands(),
        (std::vector<std::string>{"music /play:edited.cmf /repeat:-1 /tempo:110", "music /stop"}));
}

TEST_F(ExitsTest, UnreadablePictureEndsOnTheErrorTextBeforeAnythingIsShown) {
    dir.write_standard_fixtures();
    dir.break_file("zbla.pix");
    RunResult r = dir.run({});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(last_output_is(r.out, {"", "", kErrorText})) << r.out;
    EXPECT_TRUE(r.trace.empty());
    EXPECT_EQ(r.err.find("zbla.pix"), std::string::npos) << "causes only with --verbose";

    RunResult verbose = dir.run({"--verbose"});
    EXPECT_EQ(verbose.exit_status, 0);
    EXPECT_NE(verbose.err.find("zbla.pix"), std::string::npos) << verbose.err;
    EXPECT_TRUE(last_output_is(verbose.out, {"", "", kErrorText}));
}

// Each broken file ends the run on the error text; how far the run got tells where it failed.
TEST_F(ExitsTest, BrokenDataFilesEndOnTheErrorText) {
    const struct {
        const char* what;
        const char* file;
        std::string content;  // empty with broken = true: the file cannot be opened
        bool broken;
        std::size_t title_frames;
    } cases[] = {
        {"unreadable palette", "pal.stp", "", true, 0},
        {"short palette", "pal.stp", fixture_palette().substr(0, 755) + "\r\n", false, 0},
        {"level out of range", "pal.stp", triplet(0, 64, 0) + fixture_palette(), false, 0},
        {"unreadable setup", "setup.zb", "", true, kTitleFrames},
        {"empty setup", "setup.zb", "", false, kTitleFrames},
    };
    for (const auto& c : cases) {
        dir.write_standard_fixtures("11song.cmf");
        if (c.broken)
            dir.break_file(c.file);
        else
            dir.write(c.file, c.content);
        RunResult r = dir.run({"--verbose"}, "200 tap Enter\n");
        EXPECT_EQ(r.exit_status, 0) << c.what;
        EXPECT_TRUE(last_output_is(r.out, {"", "", kErrorText})) << c.what << ": " << r.out;
        EXPECT_EQ(r.phase("title").size(), c.title_frames) << c.what;
        EXPECT_TRUE(r.phase("menu").empty()) << c.what;
        // The music is not wanted yet when these fail, so nothing is stopped.
        EXPECT_TRUE(r.commands().empty()) << c.what;
        EXPECT_FALSE(r.err.empty()) << c.what;
    }
}

TEST_F(ExitsTest, StartGameWithUnreadableLevelFileStopsMusicButNeverStartsIt) {
    for (const std::string setup : {"11song.cmf", "00"}) {
        dir.write_standard_fixtures(setup);
        dir.break_file("levels.zb");
        RunResult r = dir.run({}, kStartGame);
        const bool music = setup[0] == '1';
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_TRUE(last_output_is(r.out, {"", "", kErrorText})) << r.out;
        EXPECT_EQ(r.commands(),
                  music ? std::vector<std::string>{"music /stop"} : std::vector<std::string>{});
        EXPECT_EQ(r.music_calls,
                  music ? std::vector<std::string>{"/stop"} : std::vector<std::string>{});
    }
}

TEST_F(ExitsTest, TickLimitEndsWith124) {
    dir.write_standard_fixtures();
    RunResult r = dir.run({"--ticks", "10"});
    EXPECT_EQ(r.exit_status, 124);
    EXPECT_NE(r.err.find("tick limit"), std::string::npos) << r.err;
}

TEST_F(ExitsTest, BadOptionsEndWithStatus2BeforeTheGameStarts) {
    dir.write_standard_fixtures();
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-option"},
        {"--keys", (dir.out_dir() / "missing-keys.txt").string()},
    };
    for (const auto& args : cases) {
        RunResult r = dir.run(args);
        EXPECT_EQ(r.exit_status, 2) << args[0];
        EXPECT_TRUE(r.trace.empty()) << args[0];
        EXPECT_FALSE(r.err.empty()) << args[0];
    }
    RunResult bad_line = dir.run({}, "zero tap Space\n");
    EXPECT_EQ(bad_line.exit_status, 2);
    EXPECT_TRUE(bad_line.trace.empty());
}

}  // namespace
}  // namespace zbtest

namespace zbtest {
namespace {

// With an empty level file the builder ends the game at once, through the full exit.
TEST_F(ExitsTest, MusicCommandLinesAroundPlay) {
    const std::string name90(90, 'n');
    const struct {
        std::string setup;
        std::vector<std::string> commands;
        std::vector<std::string> music_calls;
        bool fails;
    } cases[] = {
        {"11song.cmf",
         {"music /play:song.cmf /repeat:-1 /tempo:110", "music /stop"},
         {"/play:song.cmf /repeat:-1 /tempo:110", "/stop"},
         false},
        {"11",
         {"music /play: /repeat:-1 /tempo:110", "music /stop"},
         {"/play: /repeat:-1 /tempo:110", "/stop"},
         false},
        {"10a,b",
         {"music /play:a /repeat:-1 /tempo:110", "music /stop"},
         {"/play:a /repeat:-1 /tempo:110", "/stop"},
         false},
        {"01song.cmf", {}, {}, false},
        // The trace stays valid UTF-8: a name in UTF-8 as it is, a byte of another code
        // escaped; the music program gets the bytes as they are.
        {"11chant\xc3\xa9.mid",
         {"music /play:chant\xc3\xa9.mid /repeat:-1 /tempo:110", "music /stop"},
         {"/play:chant\xc3\xa9.mid /repeat:-1 /tempo:110", "/stop"},
         false},
        {"11caf\xe9.cmf",
         {"music /play:caf\xe9.cmf /repeat:-1 /tempo:110", "music /stop"},
         {"/play:caf\xe9.cmf /repeat:-1 /tempo:110", "/stop"},
         false},
        // 124 characters is the longest command line; one more fails and the trap stops the
        // music it never started.
        {"11" + name90,
         {"music /play:" + name90 + " /repeat:-1 /tempo:110", "music /stop"},
         {"/play:" + name90 + " /repeat:-1 /tempo:110", "/stop"},
         false},
        {"11" + name90 + "n",
         {"music /play:" + name90 + "n /repeat:-1 /tempo:110", "music /stop"},
         {"/stop"},
         true},
    };
    for (const auto& c : cases) {
        dir.write_standard_fixtures(c.setup);
        dir.write("levels.zb", "");
        RunResult r = dir.run({}, kStartGame);
        EXPECT_EQ(r.exit_status, 0) << c.setup;
        EXPECT_TRUE(last_output_is(r.out, c.fails ? std::vector<std::string>{"", "", kErrorText}
                                                  : std::vector<std::string>{"", kExitText}))
            << c.setup << ": " << r.out;
        EXPECT_EQ(r.commands(), c.commands) << c.setup;
        EXPECT_EQ(r.music_calls, c.music_calls) << c.setup;
        EXPECT_EQ(read_file(dir.out_dir() / "trace.jsonl").find('\xe9'), std::string::npos);
    }
}

// A music program that cannot be started is a failure; when the stop command is the one that
// fails, the trap ends the program without running it again.
TEST_F(ExitsTest, StopCommandThatFailsRunsOnce) {
    const std::string quit = std::to_string(kMenuTick) + " down Down\n" +
                             std::to_string(kMenuTick + 14) + " up Down\n" +
                             std::to_string(kMenuTick + 16) + " tap Space\n";
    const struct {
        const char* what;
        std::string keys;
        std::vector<std::string> commands;
    } cases[] = {
        {"quit from the menu", quit, {"music /stop"}},
        {"start command fails first",
         kStartGame,
         {"music /play:song.cmf /repeat:-1 /tempo:110", "music /stop"}},
    };
    for (const auto& c : cases) {
        dir.write_standard_fixtures("11song.cmf");
        dir.write("levels.zb", "");
        dir.break_music_program();
        RunResult r = dir.run({"--verbose"}, c.keys);
        EXPECT_EQ(r.exit_status, 0) << c.what;
        EXPECT_TRUE(last_output_is(r.out, {"", "", kErrorText})) << c.what << ": " << r.out;
        EXPECT_EQ(r.commands(), c.commands) << c.what;
        EXPECT_TRUE(r.music_calls.empty()) << c.what;
    }
}

}  // namespace
}  // namespace zbtest
