// run_command: programs started directly, their output on the screen in use.
#include <sys/stat.h>

#include <sstream>

#include "platform_fixture.h"

using zb::RunTimeFailure;
using zbtest::HeadlessPlatform;

namespace {

// Each test builds a rig that puts two files into a scratch directory, hands that directory to the
// platform as program_dir and collects the trace in a string stream. Commands then run through the
// headless platform, and the tests look at the text screen, the pixels, the trace or the exception
// that results. The directory and the stream are declared before the platform, so they are
// destroyed after it.
struct CommandRig {
    zbtest::ScratchDir dir;
    std::ostringstream trace;
    std::unique_ptr<HeadlessPlatform> h;

    CommandRig() {
        // A `music` that prints each argument on a line of its own.
        const std::string music =
            dir.write("music", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\n");
        // Only `music` is given the execute bits here; `plain` gets no such call, which the
        // Failures test relies on.
        chmod(music.c_str(), 0755);
        dir.write("plain", "not a program");
        zb::PlatformSetup setup;
        setup.trace = &trace;
        setup.program_dir = dir.path("");
        h = std::make_unique<HeadlessPlatform>(zb::HarnessSetup{}, 0, setup);
    }
};

TEST(RunCommand, OutputAppearsAtTheTextCursorAndNoShellIsInvolved) {
    CommandRig rig;
    zb::Platform& pf = rig.h->pf;
    pf.set_text_mode();
    pf.set_text_position(3, 1);
    // A shell would end the command at the semicolon, expand ${IFS} and run the backquoted word.
    // Here runs of spaces alone separate the arguments, so three arrive as written.
    pf.run_command("music  /play:a;touch${IFS}x `y`   /repeat:-1");
    // The cursor was set to row 3, so two empty rows come first.
    EXPECT_EQ(pf.text_screen(), "\n\n/play:a;touch${IFS}x\n`y`\n/repeat:-1\n");
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path("x")));
    EXPECT_EQ(rig.trace.str(),
              "{\"tick\":0,\"phase\":\"command\",\"command\":\"music  /play:a;touch${IFS}x `y`   "
              "/repeat:-1\"}\n");
}

TEST(RunCommand, TheGraphicsScreenIsUnchangedWhenNothingIsPrinted) {
    CommandRig rig;
    zb::Platform& pf = rig.h->pf;
    pf.set_graphics_mode();
    pf.fill_box(0, 0, 319, 199, 3);
    pf.run_command("music");
    pf.run_command("no-such-program /stop");  // unknown: not a failure
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(pf.screen()[i], 3);
}

TEST(RunCommand, Failures) {
    CommandRig rig;
    zb::Platform& pf = rig.h->pf;
    // The name and its space are 13 characters, so the two commands are 124 and 125 long: the
    // longest accepted and the first refused.
    EXPECT_NO_THROW(pf.run_command("nothing-here " + std::string(124 - 13, 'x')));
    EXPECT_THROW(pf.run_command("nothing-here " + std::string(125 - 13, 'x')), RunTimeFailure);
    EXPECT_THROW(pf.run_command("plain"), RunTimeFailure);  // there, but cannot be started
    EXPECT_NO_THROW(pf.run_command(""));
}

}  // namespace
