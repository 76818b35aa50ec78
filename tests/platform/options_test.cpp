// zabrik's command line and where the picture goes in a window.
#include <sys/stat.h>

#include <sstream>

#include "game/platform/options.h"
#include "game/platform/view_fit.h"
#include "platform_fixture.h"

namespace {

struct Parsed {
    zb::ParsedOptions result;
    std::string out, err;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "zabrik");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Parsed p{zb::parse_options(int(argv.size()), argv.data(), out, err), "", ""};
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(Options, HarnessOptionsInBothSpellings) {
    zbtest::ScratchDir dir;
    const std::string keys = dir.write("k.keys", "3 tap Space\n");
    const Parsed p =
        parse({"--headless", "--keys", keys, "--ticks=500", "--trace", "t.jsonl", "--screenshot",
               "12:a.png", "--screenshot=end:b.png", "--clock-start", "43200.5", "--record",
               "r.keys", "--verbose", "--no-aspect", "--scale", "2", "--fullscreen"});
    ASSERT_TRUE(p.result.run) << p.err;
    const zb::Options& o = p.result.options;
    EXPECT_TRUE(o.headless && o.verbose && o.fullscreen);
    EXPECT_FALSE(o.aspect);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.harness.keys.size(), 2u);
    EXPECT_EQ(o.harness.tick_limit, 500);
    EXPECT_EQ(o.trace_path, "t.jsonl");
    ASSERT_EQ(o.harness.screenshots.size(), 2u);
    EXPECT_EQ(o.harness.screenshots[0].tick, 12);
    EXPECT_EQ(o.harness.screenshots[0].path, "a.png");
    EXPECT_EQ(o.harness.screenshots[1].tick, -1);
    EXPECT_EQ(o.clock_start, 43200.5);
    EXPECT_EQ(o.harness.record_path, "r.keys");
    EXPECT_TRUE(p.err.empty());

    const Parsed plain = parse({});
    EXPECT_TRUE(plain.result.run);
    EXPECT_TRUE(plain.result.options.aspect);
    EXPECT_FALSE(plain.result.options.headless);
    EXPECT_FALSE(plain.result.options.clock_start);
}

TEST(Options, WrongUseIsOneLineAndStatusTwo) {
    zbtest::ScratchDir dir;
    const std::string bad_keys = dir.write("bad.keys", "# fine\n7 jump Up\n");
    const std::string far_keys = dir.write("far.keys", "1000000000000 tap Space\n");
    const std::string fifo = dir.path("fifo.keys");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // would block an open that waits for a writer
    struct Case {
        std::vector<std::string> args;
        const char* names;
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
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.result.run) << c.names;
        EXPECT_EQ(p.result.exit_status, 2) << c.names;
        EXPECT_NE(p.err.find(c.names), std::string::npos) << p.err;
        EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << p.err;  // exactly one line
        EXPECT_TRUE(p.out.empty());
    }
}

TEST(Options, HelpAndVersion) {
    const Parsed help = parse({"--help"});
    EXPECT_FALSE(help.result.run);
    EXPECT_EQ(help.result.exit_status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zabrik [OPTION]...\n", 0), 0u);
    for (const char* option : {"--headless", "--keys", "--ticks", "--trace", "--screenshot",
                               "--clock-start", "--record", "--no-aspect", "--fullscreen"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Parsed version = parse({"--version"});
    EXPECT_FALSE(version.result.run);
    EXPECT_EQ(version.result.exit_status, 0);
    EXPECT_EQ(version.out.rfind("zabrik ", 0), 0u);
}

TEST(ViewFit, WholeMultiplesWhereTheyFitLetterboxedAndCentred) {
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
    EXPECT_EQ(zb::window_for_scale(3, true).height, 720);
    EXPECT_EQ(zb::window_for_scale(3, false).height, 600);
}

}  // namespace
