/*
 * Covers the command line of `music`: how one argument is split into keyword and value, which
 * messages appear, and which requests reach the driver. Parsing is tested by direct calls; the
 * rest runs the real program against a private driver, or against none. Messages are read from
 * standard output and need `/debug` earlier on the same command line. Requests are read from the
 * driver's log between a mark and the end of the run.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "common/music_status.h"
#include "driver_fixture.h"
#include "music/run_options.h"
#include "request_signature.h"

namespace {

using zbtest::PrivateDriver;
using Lines = std::vector<std::string>;

// The forty-nine characters are counted after the slash. In `/play:` with fifty n's, `PLAY:` takes
// five of them and leaves 44 for the value. Forty-nine x's use up all the room, so the colon after
// them is lost. A keyword has to match whole: `/ST` and `/STARTX` are both skipped, and so is
// `play` followed by a blank.
TEST(ParseOption, CapitalsSlashFortyNineCharactersAndTheFirstColon) {
    const std::string long_name(50, 'n');
    const struct {
        std::string argument;
        const char* keyword;  // nullptr: skipped
        std::string value;
    } cases[] = {
        {"/debug", "DEBUG", ""},
        {"/Play:song.cmf", "PLAY", "SONG.CMF"},
        {"/start", "START", ""},
        {"/tempo:1:2", "TEMPO", "1:2"},
        {"/midifmt:ext", "MIDIFMT", "EXT"},
        {"/q", "Q", ""},
        {"/play:" + long_name, "PLAY", std::string(44, 'N')},
        {"/" + std::string(49, 'x') + ":1", nullptr, ""},
        {"/STARTX", nullptr, ""},
        {"/ST", nullptr, ""},
        {"/play :x", nullptr, ""},
        {"play:x", nullptr, ""},
        {"/", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const auto& c : cases) {
        music::Option option{};
        const bool found = music::parse_option(c.argument, option);
        // For a skipped argument only the false result counts; the contents of `option` are not
        // looked at.
        if (c.keyword == nullptr) {
            EXPECT_FALSE(found) << c.argument;
            continue;
        }
        ASSERT_TRUE(found) << c.argument;
        EXPECT_STREQ(option.row->keyword, c.keyword) << c.argument;
        EXPECT_EQ(option.value, c.value) << c.argument;
    }
}

TEST(NoDriver, MusicPrintsNothingAndDoesNothing) {
    PrivateDriver d;
    // The song exists, so the silence that follows cannot come from a missing file.
    d.write_file("SONG.CMF", zbtest::cmf_file(96, ""));
    // With a driver present, options like these could print messages, since `/debug` stands first.
    // Without one not even `/debug` brings any out, and the exit status alone tells the caller.
    const Lines args = {"/debug", "/play:song", "/stop", "/wait:3", "/midifmt:x"};
    const auto absent = d.music(args);
    EXPECT_EQ(absent.out, "");
    EXPECT_EQ(absent.status, zb::kMusicFoundNoDriver);  // which the game reads

    // A socket left behind by a driver that is gone answers nothing either.
    std::filesystem::create_directories(d.runtime() / "sbsim");
    // Owner only, the same rights the driver gives this folder when it makes it.
    std::filesystem::permissions(d.runtime() / "sbsim", std::filesystem::perms::owner_all);
    const std::string path = (d.runtime() / "sbsim" / "socket").string();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the path always ends in a zero. A path
    // too long for the field would be cut, and the check that the file exists would then fail.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // Binding creates the socket file. As `listen` is never called and the descriptor is closed
    // next, the file stays behind and a connection to it is refused, just as after a driver that
    // died.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto stale = d.music(args);
    EXPECT_EQ(stale.out, "");
    EXPECT_EQ(stale.status, zb::kMusicFoundNoDriver);
}

// --help and --version answer alone and ask the driver nothing; anywhere else, or beside
// other words, they are words without a "/" and skipped as ever.
TEST(Usage, HelpAndVersionAloneAnswerWithoutTheDriver) {
    PrivateDriver d;
    // The driver has to be running here, or an empty log would prove nothing.
    d.start();
    const std::size_t before = d.mark();
    const auto help = d.music({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: music /OPTION")) << help.out;
    EXPECT_NE(help.out.find("/PLAY:NAME"), std::string::npos);
    const auto version = d.music({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("music ")) << version.out;
    // Checked before the two runs below, because those carry `/stop` and may reach the driver.
    EXPECT_TRUE(d.log_since(before).empty()) << "no request for either";
    EXPECT_EQ(d.music({"--help", "/stop"}).out, "");
    EXPECT_EQ(d.music({"/stop", "--version"}).out, "");
}

// Messages that need no music playing, each against a fresh driver started with `driver`.
TEST(Messages, AppearOnlyAfterDebugWithTheirKindWord) {
    const std::string cmf = zbtest::cmf_file(96, "");
    const std::string midi = zbtest::held_note_midi();
    // `/debug` works only on the options after it, so `/play:nothing /debug` stays silent. A
    // failed option does not end the run: two bad plays give two messages. SHORT holds only `CTM`,
    // is not taken for FM and so meets the MIDI message. Of the three formats, `GE` and the empty
    // one are refused and `EXTENDED` passes. `/play:` without a name asks for a replay, hence
    // M1009 and not M1002.
    const struct {
        Lines driver;
        std::vector<std::pair<std::string, std::string>> files;
        Lines args;
        std::string out;
    } cases[] = {
        {{}, {}, {}, ""},
        {{}, {}, {"/debug", "/play:nothing"}, "Error M1002: Music file not found.\n"},
        {{}, {}, {"/DeBuG", "/Play:Nothing"}, "Error M1002: Music file not found.\n"},
        {{}, {}, {"/play:nothing"}, ""},
        {{}, {}, {"/play:nothing", "/debug"}, ""},
        {{},
         {},
         {"/debug", "/startx", "/st", "debug", "/play:nothing"},
         "Error M1002: Music file not found.\n"},
        {{},
         {},
         {"/debug", "/play:nothing", "/play:nothing"},
         "Error M1002: Music file not found.\nError M1002: Music file not found.\n"},
        {{"--without", "fm"},
         {{"SONG.CMF", cmf}},
         {"/debug", "/play:song"},
         "Error M1004: SBSIM not installed for FM commands.\n"},
        {{"--without", "fm-buffer"},
         {{"SONG.CMF", cmf}},
         {"/debug", "/play:song"},
         "Error M1005: FM buffer not allocated.\n"},
        {{"--without", "midi"},
         {{"SONG.MID", midi}},
         {"/debug", "/play:song"},
         "Error M1004: SBSIM not installed for MIDI commands.\n"},
        // The kind comes from the bytes: a .CMF name holding a MIDI file goes to MIDI.
        {{"--without", "midi"},
         {{"SONG.CMF", midi}},
         {"/debug", "/play:song.cmf"},
         "Error M1004: SBSIM not installed for MIDI commands.\n"},
        {{"--without", "midi"},
         {{"SHORT", "CTM"}},
         {"/debug", "/play:short"},
         "Error M1004: SBSIM not installed for MIDI commands.\n"},
        {{"--without", "fm"},
         {},
         {"/debug", "/tempo:110", "/transpose:1", "/repeat:-1"},
         "Error M1004: SBSIM not installed for FM commands.\n"
         "Error M1004: SBSIM not installed for FM commands.\n"
         "Error M1004: SBSIM not installed for FM commands.\n"},
        {{},
         {},
         {"/debug", "/midifmt:GE", "/midifmt:", "/midifmt:EXTENDED"},
         "Error M1007: Bad MIDI format specified.\nError M1007: Bad MIDI format specified.\n"},
        {{}, {}, {"/debug", "/wait:3"}, "Error M1010: Music process not active.\n"},
        {{"--without", "midi"},
         {},
         {"/debug", "/start"},
         "Error M1009: No music previously loaded.\n"},
        {{"--without", "fm", "--without", "midi"},
         {},
         {"/debug", "/play:"},
         "Error M1009: No music previously loaded.\n"},
        {{}, {}, {"/debug", "/q", "/stop", "/pause", "/continue"}, ""},
    };
    for (const auto& c : cases) {
        PrivateDriver d;
        // Each case needs its own driver, since the `--without` choices are made when it starts.
        ASSERT_EQ(d.start(c.driver).status, 0);
        for (const auto& [name, bytes] : c.files) d.write_file(name, bytes);
        const auto run = d.music(c.args);
        // The options joined into one line, so that a failure names its case.
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(run.out, c.out) << shown;
    }
}

// The requests behind commands that act whatever plays.
TEST(Requests, CommandsSendTheirFunctionsWhetherOrNotAnythingPlays) {
    // The first three letters of a format decide: `GENERALLY` is taken as `GEN` and sends 0000,
    // while `ge` is too short and sends nothing. A stop is followed by another status read; pause
    // and continue are not.
    const struct {
        Lines args;
        Lines requests;  // after the availability and status reads every run begins with
    } cases[] = {
        {{"/stop"}, {"fm_stop 0000", "music_status 0000"}},
        {{"/pause", "/continue"}, {"fm_pause 0000", "fm_continue 0000"}},
        {{"/midifmt:ext"}, {"midi_format 0002"}},
        {{"/midifmt:GENERALLY"}, {"midi_format 0000"}},
        {{"/midifmt:bas"}, {"midi_format 0001"}},
        {{"/midifmt:ge"}, {}},
        {{"/q", "/nothing", "nothing"}, {}},
    };
    PrivateDriver d;
    // Nothing is ever loaded into this driver, and MIDI is left out, yet the stop, pause and
    // format requests are still sent.
    ASSERT_EQ(d.start({"--without", "midi"}).status, 0);
    for (const auto& c : cases) {
        const auto mark = d.mark();
        d.music(c.args);
        // These two reads come even when every option is skipped, as in the last case.
        Lines expected = {"music_available 0000", "music_status 0000"};
        expected.insert(expected.end(), c.requests.begin(), c.requests.end());
        // Answers are dropped before comparing, because only what was asked matters here.
        EXPECT_EQ(zbtest::asked(d.log_since(mark)), expected) << c.args.front();
    }
}

}  // namespace
