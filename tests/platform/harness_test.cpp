// The headless harness: trace objects, the tick limit, the end of a key script, screenshots
// and records.
#include <sstream>

#include "game/platform/device.h"
#include "platform_fixture.h"

using zbtest::HeadlessPlatform;

namespace {

TEST(Trace, FrameObjectsWriteWholeNumbersAsIntegersAndNameThePhase) {
    // Declared before the platform that gets its address, so the stream is destroyed after it.
    std::ostringstream trace;
    zb::PlatformSetup setup;
    setup.trace = &trace;
    HeadlessPlatform h({}, 0, setup);
    EXPECT_TRUE(h.pf.tracing());
    // Moves the clock from step 0 to step 1, the tick in the expected line.
    h.pf.wait_since(0, 0.01f);
    // The values cover a whole float, a negative fraction, an integer, a float with no exact
    // binary form, which must come out as 0.1, and 3e9, which is too large for a signed 32-bit
    // integer.
    h.pf.trace_frame("play", {{"player_x", 12.0f},
                              {"walk_speed", -2.5f},
                              {"score", 5327},
                              {"fall", 0.1f},
                              {"big", 3e9}});
    EXPECT_EQ(trace.str(),
              "{\"tick\":1,\"phase\":\"play\",\"player_x\":12,\"walk_speed\":-2.5,\"score\":5327,"
              "\"fall\":0.1,\"big\":3000000000}\n");
    HeadlessPlatform quiet;
    EXPECT_FALSE(quiet.pf.tracing());
    EXPECT_EQ(quiet.pf.phase(), "");
    quiet.pf.trace_frame("menu", {{"x", 1}});  // nothing written, but the phase is known
    EXPECT_EQ(quiet.pf.phase(), "menu");
}

TEST(Harness, TheTickLimitStopsTheRunWhenTheClockReachesIt) {
    zb::HarnessSetup setup;
    setup.tick_limit = 5;
    HeadlessPlatform h(std::move(setup));
    try {
        // Each wait lasts one step, so the fifth reaches the limit. The loop has no exit of its
        // own; only the exception ends it.
        for (;;) h.pf.wait_since(h.pf.timer_seconds(), 0.01f);
    } catch (const zb::RunStopped& stop) {
        EXPECT_EQ(stop.exit_status, 124);
        EXPECT_EQ(stop.reason, "tick limit");
    }
    EXPECT_EQ(h.pf.clock_step(), 5);
}

TEST(Harness, AKeyWaitAfterTheLastScriptedKeyStopsTheRunOrRunsOnToTheTickLimit) {
    zb::HarnessSetup setup;
    std::string error;
    ASSERT_TRUE(zb::parse_key_script("3 tap Space\n", setup.keys, error));
    HeadlessPlatform h(std::move(setup));
    // The wait moves the clock itself, from 0 to step 3 where Space goes down.
    EXPECT_EQ(h.pf.wait_for_key(), " ");
    EXPECT_EQ(h.pf.clock_step(), 3);
    try {
        h.pf.wait_for_key();
        ADD_FAILURE() << "wait_for_key returned";
    } catch (const zb::RunStopped& stop) {
        EXPECT_EQ(stop.exit_status, 124);
    }
    // With a tick limit the key wait goes on to it, and the screenshots before it are taken.
    zbtest::ScratchDir dir;
    zb::HarnessSetup limited;
    ASSERT_TRUE(zb::parse_key_script("3 tap Space\n", limited.keys, error));
    limited.tick_limit = 20;
    // Tick 15 lies between the last scripted key and the limit, so the picture is taken only if
    // the key wait keeps the clock running.
    limited.screenshots = {{15, dir.path("t15.png")}};
    HeadlessPlatform l(std::move(limited));
    EXPECT_EQ(l.pf.wait_for_key(), " ");
    try {
        l.pf.wait_for_key();
        ADD_FAILURE() << "wait_for_key returned";
    } catch (const zb::RunStopped& stop) {
        EXPECT_EQ(stop.reason, "tick limit");
    }
    EXPECT_EQ(l.pf.clock_step(), 20);
    EXPECT_TRUE(std::filesystem::exists(dir.path("t15.png")));
    // A held key keeps a key wait going: it repeats.
    zb::HarnessSetup held;
    ASSERT_TRUE(zb::parse_key_script("0 down Enter\n", held.keys, error));
    HeadlessPlatform r(std::move(held));
    EXPECT_EQ(r.pf.wait_for_key(), "\r");
    // The second key is the first repeat. It is due 0.5 s after the press, which is 9.1 steps, so
    // it arrives in step 10.
    EXPECT_EQ(r.pf.wait_for_key(), "\r");
    EXPECT_EQ(r.pf.clock_step(), 10);
}

TEST(Harness, ScreenshotsWhenTheClockReachesTheirTickAndTheRecord) {
    zbtest::ScratchDir dir;
    zb::HarnessSetup setup;
    // Tick -1 stands for the end of the run. Tick 50 is never reached, because the loop below
    // makes three waits and stops the clock at 3.
    setup.screenshots = {{0, dir.path("t0.png")},
                         {2, dir.path("t2.png")},
                         {50, dir.path("never.png")},
                         {-1, dir.path("end.png")}};
    setup.record_path = dir.path("rec.keys");
    std::string error;
    // The tap of J is released one tick after its press, at 2, the same tick in which Up goes
    // down. The record must keep the release first.
    ASSERT_TRUE(zb::parse_key_script("1 tap J\n2 down Up\n", setup.keys, error));
    {
        HeadlessPlatform h(std::move(setup));
        h.pf.set_graphics_mode();
        h.pf.set_palette(1, 63);
        for (int step = 0; step < 3; ++step) {
            h.pf.fill_box(step, 0, step, 0, 1);
            h.pf.wait_since(h.pf.timer_seconds(), 0.01f);
        }
        // Ends the run while the platform still exists; the end picture and the record are checked
        // after it.
        h.harness.finish(h.pf);
    }
    for (const char* name : {"t0.png", "t2.png", "end.png"})
        EXPECT_TRUE(std::filesystem::exists(dir.path(name))) << name;
    // A screenshot whose tick was not reached leaves no file, even after finish.
    EXPECT_FALSE(std::filesystem::exists(dir.path("never.png")));
    std::ifstream in(dir.path("rec.keys"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "# zabrik key record: TICK down|up KEY\n1 down J\n2 up J\n2 down Up\n");
}

}  // namespace
