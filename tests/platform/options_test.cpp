// zabrik's command line and where the picture goes in a window.
#include <sys/stat.h>

#include <sstream>

#include "game/platform/options.h"
#include "game/platform/view_fit.h"
#include "platform_fixture.h"

namespace {

// One run of the option parser: its result and the text it wrote to each of the two streams.
struct Parsed {
    zb::ParsedOptions result;
    std::string out, err;
};

// Puts the program name in front, as argv[0], so that tests list only the options. The pointers in
// argv lead into the strings of args, so they are collected after the insertion, which can move
// those strings.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "zabrik");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Parsed p{zb::parse_options(int(argv.size()), argv.data(), out, err), "", ""};
    // Read from the streams once parse_options has returned, so the texts hold all that it wrote.
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(Options, HarnessOptionsInBothSpellings) {
    zbtest::ScratchDir dir;
    // A real file, because the parser loads the script while it reads the options.
    const std::string keys = dir.write("k.keys", "3 tap Space\n");
    // Mixes values given as the next argument with values given after an equals sign, in one
    // command line.
    const Parsed p = parse({"--headless",    "--keys",    keys,
                            "--ticks=500",   "--trace",   "t.jsonl",
                            "--screenshot",  "12:a.png",  "--screenshot=end:b.png",
                            "--clock-start", "43200.5",   "--record",
                            "r.keys",        "--verbose", "--no-aspect",
                            "--scale",       "2",         "--fullscreen",
                            "--scaling",     "integer",   "--display=1"});
    ASSERT_TRUE(p.result.run) << p.err;
    const zb::Options& o = p.result.options;
    EXPECT_TRUE(o.headless && o.verbose && o.fullscreen);
    EXPECT_FALSE(o.aspect);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.scaling, zb::Scaling::Integer);
    EXPECT_EQ(o.display, 1);
    // The single script line is a tap, which becomes two events, a press and a release.
    EXPECT_EQ(o.harness.keys.size(), 2u);
    EXPECT_EQ(o.harness.tick_limit, 500);
    EXPECT_EQ(o.trace_path, "t.jsonl");
    ASSERT_EQ(o.harness.screenshots.size(), 2u);
    EXPECT_EQ(o.harness.screenshots[0].tick, 12);
    EXPECT_EQ(o.harness.screenshots[0].path, "a.png");
    // The word "end" is stored as tick -1.
    EXPECT_EQ(o.harness.screenshots[1].tick, -1);
    EXPECT_EQ(o.clock_start, 43200.5);
    EXPECT_EQ(o.harness.record_path, "r.keys");
    EXPECT_TRUE(p.err.empty());

    // The pack has to exist: a path to no file is refused, as the none.zb case of the next test
    // shows.
    const std::string pack = dir.write("mine.zb", "x\r\n");
    EXPECT_EQ(parse({"--levels", pack}).result.options.levels_path, pack);

    const Parsed plain = parse({});
    EXPECT_TRUE(plain.result.run);
    EXPECT_TRUE(plain.result.options.aspect);
    EXPECT_EQ(plain.result.options.scaling, zb::Scaling::Sharp);
    // Of two opposite options the later one counts here: --windowed undoes --fullscreen.
    EXPECT_FALSE(parse({"--fullscreen", "--windowed"}).result.options.fullscreen);
    EXPECT_FALSE(plain.result.options.headless);
    EXPECT_FALSE(plain.result.options.clock_start);
}

TEST(Options, WrongUseIsOneLineAndStatusTwo) {
    zbtest::ScratchDir dir;
    // The faulty line is the second; the comment line above it counts, so the message must say 2.
    const std::string bad_keys = dir.write("bad.keys", "# fine\n7 jump Up\n");
    // A well-formed number, but past the last tick a script may use, 1573042.
    const std::string far_keys = dir.write("far.keys", "1000000000000 tap Space\n");
    const std::string fifo = dir.path("fifo.keys");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // would block an open that waits for a writer
    // The member names holds a piece of text that the error message must contain, so the cases do
    // not depend on its full wording.
    struct Case {
        std::vector<std::string> args;
        std::string names;
    } cases[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"level3"}, "'level3'"},
        {{"--keys", dir.path("none.keys")}, "none.keys"},
        {{"--keys", bad_keys}, "bad.keys:2: unknown action 'jump'"},
        {{"--keys"}, "--keys needs a file"},
        {{"--keys", far_keys}, "far.keys:1: tick 1000000000000 is past the last one"},
        {{"--keys", fifo}, "fifo.keys: not a regular file"},
        {{"--keys", dir.path("")}, "not a regular file"},
        {{"--ticks", "ten"}, "'ten'"},
        {{"--ticks", "-1"}, "'-1'"},
        {{"--scale", "0"}, "--scale"},
        {{"--screenshot", "12"}, "'12'"},
        {{"--screenshot", "soon:x.png"}, "'soon'"},
        {{"--clock-start", "86400"}, "'86400'"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--scaling", "smooth"}, "'smooth'"},
        {{"--display", "-1"}, "'-1'"},
        {{"--levels", dir.path("none.zb")}, "none.zb"},
        {{"--levels"}, "--levels needs a file"},
        {{"--levels", fifo}, "fifo.keys: not a regular file"},
        // Outputs: a pipe would hold the game up, a device or a folder takes no file.
        {{"--trace", fifo}, "cannot write " + fifo + ": a named pipe, not a regular file"},
        {{"--record", "/dev/null"}, "cannot write /dev/null: a device, not a regular file"},
        {{"--screenshot", "end:" + dir.path("")}, "a folder, not a regular file"},
        {{"--screenshot", "5:" + fifo}, "a named pipe"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.result.run) << c.names;
        EXPECT_EQ(p.result.exit_status, 2) << c.names;
        EXPECT_NE(p.err.find(c.names), std::string::npos) << p.err;
        // The first line break must also be the last character. An empty text would pass as well,
        // since npos equals size() - 1 when the size is 0, but the check above already fails on
        // that.
        EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << p.err;  // exactly one line
        EXPECT_TRUE(p.out.empty());
    }
}

TEST(Options, HelpAndVersion) {
    const Parsed help = parse({"--help"});
    EXPECT_FALSE(help.result.run);
    EXPECT_EQ(help.result.exit_status, 0);
    // With start position 0, rfind can match only at the very beginning, so the usage line has to
    // come first.
    EXPECT_EQ(help.out.rfind("Usage: zabrik [OPTION]...\n", 0), 0u);
    for (const char* option :
         {"--headless", "--keys", "--ticks", "--trace", "--screenshot", "--clock-start", "--record",
          "--no-aspect", "--fullscreen", "--windowed", "--scaling", "--display"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Parsed version = parse({"--version"});
    EXPECT_FALSE(version.result.run);
    EXPECT_EQ(version.result.exit_status, 0);
    EXPECT_EQ(version.out.rfind("zabrik ", 0), 0u);
}

TEST(ViewFit, WholeMultiplesWhereTheyFitLetterboxedAndCentred) {
    // With aspect the picture is 320 x 240 at scale 1, without it 320 x 200. In a 1920 x 1080
    // window with aspect, 6 would fit across but only 4 down, which gives 1280 x 960 with margins
    // of 320 and 60. Below scale 1 the shape is kept: 400 x 100 without aspect gives a height of
    // 100 and a width of 100 * 320 / 200 = 160.
    struct Case {
        int w, h;
        bool aspect;
        zb::ViewRect want;
    } cases[] = {
        {960, 720, true, {0, 0, 960, 720}},  // the default window: 3 x at 4:3
        {960, 600, false, {0, 0, 960, 600}},        {1920, 1080, true, {320, 60, 1280, 960}},
        {1920, 1080, false, {160, 40, 1600, 1000}}, {1000, 2000, true, {20, 640, 960, 720}},
        {200, 300, true, {0, 75, 200, 150}},  // smaller than the picture: scaled down
        {400, 100, false, {120, 0, 160, 100}},
    };
    for (const Case& c : cases) {
        const zb::ViewRect r = zb::fit_picture(c.w, c.h, c.aspect);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.want.height) << c.w << "x" << c.h;
    }
    // The height tells the two shapes apart: 3 * 240 = 720 and 3 * 200 = 600.
    EXPECT_EQ(zb::window_for_scale(3, true).height, 720);
    EXPECT_EQ(zb::window_for_scale(3, false).height, 600);
}

// Puts a rectangle into one string, size first and then position, so that a failed comparison
// shows all four numbers together.
std::string text_of(const zb::ViewRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

// Sharp fills the largest rectangle of the picture's shape; integer keeps whole screen pixels
// per game pixel, 5 x 6 at 4:3 where that fits, else the tallest with the width nearest 4:3
// that is no farther from 4:3 than square pixels.
TEST(ViewFit, EachScalingModeHasItsShape) {
    using zb::Scaling;
    // Sharp in 1920 x 1080 takes the full height and a width of 1080 * 4 / 3 = 1440, leaving 240
    // at each side. Integer in the same window has room for 5 rows per game row; 5 / 1.2 is about
    // 4.2, so 4 columns and 1280 x 1000. In 800 x 600, 2 x 3 would give 640 x 600, a shape 1.25
    // times too narrow for 4:3, while square pixels are 1.2 times too wide, so 2 x 2 is used.
    struct Case {
        int w, h;
        bool aspect;
        Scaling scaling;
        const char* want;
    } cases[] = {
        {960, 720, true, Scaling::Sharp, "960x720+0+0"},
        {1920, 1080, true, Scaling::Sharp, "1440x1080+240+0"},
        {1920, 1080, false, Scaling::Sharp, "1728x1080+96+0"},
        {1000, 2000, true, Scaling::Sharp, "1000x750+0+625"},
        {200, 300, true, Scaling::Sharp, "200x150+0+75"},
        {960, 720, true, Scaling::Integer, "960x600+0+60"},         // 3 x 3
        {1920, 1080, true, Scaling::Integer, "1280x1000+320+40"},   // 4 x 5
        {1600, 1200, true, Scaling::Integer, "1600x1200+0+0"},      // 5 x 6
        {1920, 1440, true, Scaling::Integer, "1600x1200+160+120"},  // 5 x 6, one row short
        {3840, 2160, true, Scaling::Integer, "2560x2000+640+80"},   // 8 x 10, not 5 x 6
        {800, 600, true, Scaling::Integer, "640x400+80+100"},       // 2 x 2: 2 x 3 is farther
        {1280, 1200, true, Scaling::Integer, "1280x1000+0+100"},    // 4 x 5: 4 x 6 is farther
        {1920, 1080, false, Scaling::Integer, "1600x1000+160+40"},  // 5 x 5
        {300, 150, true, Scaling::Integer, "200x150+50+0"},         // under 1 x: proportional
        {1920, 1080, true, Scaling::Nearest, "1280x960+320+60"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(zb::fit_view(c.w, c.h, c.aspect, c.scaling)), c.want)
            << c.w << "x" << c.h << " " << zb::scaling_name(c.scaling);
    // Each mode's name must lead back to the same mode, so a name that is written out can be read
    // in again.
    for (Scaling s : {Scaling::Sharp, Scaling::Integer, Scaling::Nearest})
        EXPECT_EQ(zb::scaling_named(zb::scaling_name(s)), s);
    // Names are matched with their case: a capital letter gives no mode.
    EXPECT_FALSE(zb::scaling_named("Sharp"));
}

// The starting window: the size asked for where it fits, else the largest whole scale that
// fits, else the picture's shape filling the room.
TEST(ViewFit, TheWindowFitsTheRoomOnTheScreen) {
    // The results are sizes only, with the position left at 0. Scale 5 asks for 1600 x 1200 in a
    // room 1050 high, where 1050 / 240 allows scale 4, so 1280 x 960. A wish of 2000 x 900 is too
    // wide and ends at the same scale. In 300 x 200 even scale 1 is too tall; the height of 200
    // gives a width of 266.7, cut to 266.
    struct Case {
        zb::ViewRect wanted;
        int room_w, room_h;
        const char* want;
    } cases[] = {
        {zb::window_for_scale(3, true), 1920, 1050, "960x720+0+0"},
        {zb::window_for_scale(5, true), 1920, 1050, "1280x960+0+0"},  // 1600 x 1200 does not fit
        {{0, 0, 1000, 900}, 1920, 1050, "1000x900+0+0"},              // a remembered size
        {{0, 0, 2000, 900}, 1920, 1050, "1280x960+0+0"},
        {zb::window_for_scale(2, true), 600, 400, "320x240+0+0"},
        {zb::window_for_scale(2, true), 300, 200, "266x200+0+0"},  // not even 1 x fits
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(zb::window_that_fits(c.wanted, c.room_w, c.room_h, true)), c.want)
            << text_of(c.wanted) << " in " << c.room_w << "x" << c.room_h;
}

}  // namespace
