// Whole runs of a small program on the platform, headless: exit status, standard output and
// error, the trace. ProbeRun with no display at all, which also shows SDL is never touched.
#include <sys/wait.h>

#include "platform_fixture.h"

namespace {

struct ProbeRun {
    int status;
    std::string out, err;
};

ProbeRun run_probe(const zbtest::ScratchDir& dir, const std::string& args) {
    const std::string out = dir.path("stdout"), err = dir.path("stderr");
    const std::string command = "cd " + dir.path("") + " && env -u DISPLAY SDL_VIDEODRIVER=none " +
                                WINDOW_PROBE + " " + args + " > " + out + " 2> " + err;
    const int rc = std::system(command.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, zbtest::read_file(out), zbtest::read_file(err)};
}

TEST(HeadlessRun, KeysTicksAndTheEndOfTheScript) {
    zbtest::ScratchDir dir;
    dir.write("a.keys", "# the letter a at step 4\n4 tap A\n");
    struct Case {
        const char* args;
        int status;
        const char* out;
        const char* err_has;
    } cases[] = {
        {"--headless --keys a.keys", 0, "key a\n", ""},
        {"--headless --keys a.keys --ticks 3", 124, "", "tick limit"},
        {"--headless --keys a.keys --ticks 6", 124, "", "tick limit"},  // inside the frames
        {"--headless", 124, "", "after the last key of the script"},
        // Frames that wait only for the clock, as play does, end a minute after the last key.
        {"--headless --keys a.keys --probe-frames 5000", 124, "", "play went on to tick 1098"},
        {"--headless --keys a.keys --probe-frames 5000 --ticks 1500", 124, "", "tick limit"},
        {"--headless --keys a.keys --bogus", 2, "", "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        const ProbeRun r = run_probe(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(HeadlessRun, TraceScreenshotsAndRecord) {
    zbtest::ScratchDir dir;
    dir.write("a.keys", "2 down A\n3 up A\n");
    const ProbeRun r = run_probe(dir,
                                 "--headless --keys a.keys --trace t.jsonl --screenshot 1:one.png "
                                 "--screenshot end:end.png --record rec.keys --probe-frames 3");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(zbtest::read_file(dir.path("t.jsonl")),
              "{\"tick\":2,\"phase\":\"probe\",\"frame\":0}\n"
              "{\"tick\":3,\"phase\":\"probe\",\"frame\":1}\n"
              "{\"tick\":4,\"phase\":\"probe\",\"frame\":2}\n");
    EXPECT_EQ(zbtest::read_file(dir.path("rec.keys")),
              "# zabrik key record: TICK down|up KEY\n2 down A\n3 up A\n");
    EXPECT_EQ(zbtest::read_file(dir.path("one.png")).substr(1, 3), "PNG");
    EXPECT_EQ(zbtest::read_file(dir.path("end.png")).substr(1, 3), "PNG");

    // The record replays to the same run.
    const ProbeRun again =
        run_probe(dir, "--headless --keys rec.keys --trace t2.jsonl --probe-frames 3");
    EXPECT_EQ(again.out, r.out);
    EXPECT_EQ(zbtest::read_file(dir.path("t2.jsonl")), zbtest::read_file(dir.path("t.jsonl")));
}

// Without any display SDL would fall back to a driver that shows nothing, and the game would
// wait unseen for keys no one can press.
TEST(WindowRun, WithoutADisplayEndsAtOnceWithOneLine) {
    zbtest::ScratchDir dir;
    const std::string command =
        "cd " + dir.path("") +
        " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 " + WINDOW_PROBE +
        " > " + dir.path("stdout") + " 2> " + dir.path("stderr");
    const int rc = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
    EXPECT_EQ(zbtest::read_file(dir.path("stdout")), "");
    // Libraries that SDL tries may say something first; the program's own word is one line.
    const std::string err = zbtest::read_file(dir.path("stderr"));
    const std::size_t last = err.rfind('\n', err.size() - 2) + 1;
    EXPECT_EQ(err.substr(last),
              "zabrik: cannot open a window: no display (--headless runs without one)\n");
}

TEST(HeadlessRun, UnwritableOutputsAreWrongUse) {
    zbtest::ScratchDir dir;
    for (const char* args :
         {"--headless --trace /nonexistent/t.jsonl", "--headless --record /nonexistent/r.keys"}) {
        const ProbeRun r = run_probe(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("/nonexistent/"), std::string::npos) << r.err;
    }
}

}  // namespace
