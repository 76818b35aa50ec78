// The key buffer, the keyboard port, typematic repeat and key scripts.
#include "game/platform/keyboard.h"
#include "game/platform/key_script.h"
#include "game/platform/scan_codes.h"
#include "game/platform/timing.h"
#include "platform_fixture.h"

using zbtest::HeadlessPlatform;

namespace {

std::vector<zb::KeyEvent> script(const std::string& text) {
    std::vector<zb::KeyEvent> events;
    std::string error;
    if (!zb::parse_key_script(text, events, error)) throw std::runtime_error(error);
    return events;
}

HeadlessPlatform with_keys(const std::string& text) {
    zb::HarnessSetup setup;
    setup.keys = script(text);
    return HeadlessPlatform(std::move(setup));
}

// What poll_key gives for a key without a character: 0, then the make code.
std::string extended(uint8_t make_code) {
    return std::string{'\0', char(make_code)};
}

void next_step(zb::Platform& pf) {
    pf.wait_since(pf.timer_seconds(), zb::kFrameDelay);
}

TEST(KeyBuffer, CharactersAndTwoCharacterKeys) {
    auto h = with_keys("0 tap A\n0 tap Right\n0 tap Esc\n1 tap 7\n1 tap F10\n");
    EXPECT_EQ(h.pf.poll_key(), "a");
    EXPECT_EQ(h.pf.poll_key(), extended(zb::kScanRight));
    EXPECT_EQ(h.pf.poll_key(), "\x1b");
    EXPECT_EQ(h.pf.poll_key(), "");
    next_step(h.pf);
    EXPECT_EQ(h.pf.poll_key(), "7");
    EXPECT_EQ(h.pf.poll_key(), extended(zb::kScanF10));
    EXPECT_EQ(h.pf.poll_key(), "");
}

// Ctrl and a letter give the letter's control character, as the BIOS does; other keys
// and letters after Ctrl's release are unchanged.
TEST(KeyBuffer, CtrlWithALetterGivesItsControlCharacter) {
    auto h = with_keys("0 down Ctrl\n0 tap Z\n0 tap S\n0 tap 7\n0 up Ctrl\n1 tap Z\n");
    EXPECT_EQ(h.pf.poll_key(), "\x1a");
    EXPECT_EQ(h.pf.poll_key(), "\x13");
    EXPECT_EQ(h.pf.poll_key(), "7");
    next_step(h.pf);
    EXPECT_EQ(h.pf.poll_key(), "z");
}

// Shift and Alt are told to programs with keys of their own; either Shift will do.
TEST(KeyBuffer, ShiftAndAltHeldAreTold) {
    auto h = with_keys(
        "0 down LeftShift\n1 down RightShift\n2 up LeftShift\n3 up RightShift\n"
        "3 down Alt\n4 up Alt\n");
    const bool shift[] = {true, true, true, false, false},
               alt[] = {false, false, false, true, false};
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(h.pf.keyboard().shift_held(), shift[step]) << step;
        EXPECT_EQ(h.pf.keyboard().alt_held(), alt[step]) << step;
        next_step(h.pf);
    }
}

// The BIOS buffer has 16 slots, one of which always stays free.
TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheRest) {
    std::string text;
    for (char c = 'A'; c <= 'R'; ++c) text += "0 tap " + std::string(1, c) + "\n";  // 18 keys
    auto h = with_keys(text);
    std::string got;
    for (std::string k; !(k = h.pf.poll_key()).empty();) got += k;
    EXPECT_EQ(got, "abcdefghijklmno");
    EXPECT_EQ(h.pf.read_scan_code(), zb::kScanR);  // the port still saw the last key
}

TEST(KeyboardPort, MakeAndBreakCodesWithoutConsumingTheBuffer) {
    auto h = with_keys("0 down Left\n2 up Left\n3 tap Space\n");
    EXPECT_EQ(h.pf.read_scan_code(), zb::kScanLeft);
    EXPECT_EQ(h.pf.read_scan_code(), zb::kScanLeft);
    next_step(h.pf);
    EXPECT_EQ(h.pf.read_scan_code(), zb::kScanLeft);
    next_step(h.pf);
    EXPECT_EQ(h.pf.read_scan_code(), zb::kScanLeft + zb::kScanReleased);
    next_step(h.pf);
    EXPECT_EQ(h.pf.read_scan_code(), zb::kScanSpace);
    next_step(h.pf);
    EXPECT_EQ(h.pf.read_scan_code(), zb::kScanSpace + zb::kScanReleased);
    EXPECT_EQ(h.pf.poll_key(), extended(zb::kScanLeft));
    EXPECT_EQ(h.pf.poll_key(), " ");
}

// The steps in which a held key delivered a key to the buffer, up to `last`.
std::vector<int64_t> arrivals(HeadlessPlatform& h, int64_t last) {
    std::vector<int64_t> steps;
    while (h.pf.clock_step() <= last) {
        while (!h.pf.poll_key().empty()) steps.push_back(h.pf.clock_step());
        if (h.pf.clock_step() == last) break;
        next_step(h.pf);
    }
    return steps;
}

TEST(Typematic, RepeatsAfterHalfASecondAboutElevenTimesASecond) {
    auto h = with_keys("0 down Down\n");
    const auto steps = arrivals(h, 200);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[0], 0);
    EXPECT_EQ(steps[1], 10);  // 0.5 s is 9.1 steps
    for (std::size_t i = 2; i < steps.size(); ++i) {
        EXPECT_GE(steps[i] - steps[i - 1], 1);
        EXPECT_LE(steps[i] - steps[i - 1], 2);
    }
    // 10.9 repeats a second over the 10.4 s after the delay.
    const double seconds = (200 - 10) * zb::kSecondsPerStep;
    EXPECT_NEAR(double(steps.size() - 2), seconds * 10.9, 1.0);
}

TEST(Typematic, OnlyTheKeyPressedLastRepeatsAndReleaseStopsIt) {
    auto h = with_keys("0 down Left\n3 down Right\n30 up Right\n");
    std::string got;
    for (int step = 0; step <= 60; ++step) {
        for (std::string k; !(k = h.pf.poll_key()).empty();) got += k[1] == 75 ? 'L' : 'R';
        if (step == 29) {
            EXPECT_EQ(h.pf.read_scan_code(), zb::kScanRight);  // repeats keep the port
        }
        next_step(h.pf);
    }
    // Left once; Right from step 3, repeating from 0.5 s later until its release at 30.
    EXPECT_EQ(got.substr(0, 2), "LR");
    EXPECT_EQ(got.find('L', 1), std::string::npos);
    EXPECT_GT(got.size(), 10u);
    EXPECT_LT(got.size(), 15u);
    EXPECT_EQ(h.pf.read_scan_code(),
              zb::kScanRight + zb::kScanReleased);  // Left still held, but it does not repeat
}

// Keys as the window device delivers them (after the step's own input) are recorded; the
// record, replayed as a script, must give the game the very same keys in the same steps.
TEST(KeyRecord, ReplaysToTheKeysOfTheLiveRun) {
    zbtest::ScratchDir dir;
    struct Live {
        int64_t step;
        bool down;
        const char* key;
    } live[] = {
        {0, true, "Left"},
        {10, true, "Right"},  // the first repeat of Left falls due in step 10 too
        {30, false, "Left"},
        {40, false, "Right"},  // as a repeat of Right falls due
    };
    auto keys_by_step = [](HeadlessPlatform& h, const Live* events, std::size_t count) {
        std::string got;
        std::size_t next = 0;
        for (int64_t step = 0; step <= 50; ++step) {
            for (; next < count && events[next].step == step; ++next) {
                const zb::KeyInfo& key = *zb::find_key(events[next].key);
                h.harness.deliver(h.pf, step, events[next].down, key, key.plain);
            }
            for (std::string k; !(k = h.pf.poll_key()).empty();)
                got += std::to_string(step) + (k == extended(zb::kScanLeft) ? "L " : "R ");
            next_step(h.pf);
        }
        return got;
    };
    zb::HarnessSetup recording;
    recording.record_path = dir.path("rec.keys");
    std::string from_live;
    {
        HeadlessPlatform h(std::move(recording));
        from_live = keys_by_step(h, live, std::size(live));
        h.harness.finish(h.pf);
    }
    zb::HarnessSetup replay;
    std::string error;
    ASSERT_TRUE(zb::load_key_script(dir.path("rec.keys"), replay.keys, error)) << error;
    HeadlessPlatform h(std::move(replay));
    EXPECT_EQ(keys_by_step(h, nullptr, 0), from_live);
    EXPECT_EQ(from_live.substr(0, 10), "0L 10L 10R") << "a repeat due in a step comes first";
}

// Shift, Ctrl, Alt and Caps Lock reach the port only, and as keys pressed last they take
// the repeat over, as on a PC keyboard.
TEST(Typematic, ShiftHeldAfterAnArrowReachesOnlyThePortAndEndsTheArrowsRepeat) {
    auto h = with_keys("0 down Down\n12 down LeftShift\n40 up LeftShift\n");
    std::string got;
    for (int step = 0; step <= 60; ++step) {
        for (std::string k; !(k = h.pf.poll_key()).empty();)
            got += k == extended(zb::kScanDown) ? 'D' : '?';
        if (step == 11) {
            EXPECT_EQ(h.pf.read_scan_code(), zb::kScanDown);
        }
        if (step == 12 || step == 39) {
            EXPECT_EQ(h.pf.read_scan_code(), zb::kScanLeftShift) << step;
        }
        next_step(h.pf);
    }
    EXPECT_EQ(got, "DDD");  // pressed at 0, repeats at 10 and 11, none after Shift
    EXPECT_EQ(h.pf.read_scan_code(), zb::kScanLeftShift + zb::kScanReleased);
}

TEST(KeyScript, LinesAndErrors) {
    const auto events =
        script("# comment\n\n5 tap a  # lower-case letter\n 2 down Enter\r\n9 up 0\n");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].tick, 2);
    EXPECT_EQ(events[0].key->make_code, zb::kScanEnter);
    EXPECT_EQ(events[1].tick, 5);
    EXPECT_TRUE(events[1].down);
    EXPECT_EQ(events[2].tick, 6);
    EXPECT_FALSE(events[2].down);
    EXPECT_EQ(events[3].key->make_code, zb::kScan0);
    const auto last = script("1573042 tap Space\n");  // the last tick a script may use
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[1].tick, zb::kLastScriptTick + 1);

    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"x down A\n", "1: bad tick 'x'"},
        {"1 down A\n-3 down A\n", "2: bad tick '-3'"},
        {"1 press A\n", "1: unknown action 'press'"},
        {"1 down Foo\n", "1: unknown key 'Foo'"},
        {"1 down\n", "1: expected TICK down|up|tap KEY"},
        {"1 down A B\n", "1: expected TICK down|up|tap KEY"},
        // The release of such a tap would overflow; such a wait would never end.
        {"9223372036854775807 tap Right\n",
         "1: tick 9223372036854775807 is past the last one a script may use, 1573042"},
        {"1000000000000 tap Space\n",
         "1: tick 1000000000000 is past the last one a script may use, 1573042"},
        {"99999999999999999999 up A\n",
         "1: tick 99999999999999999999 is past the last one a script may use, 1573042"},
        {"1573043 down A\n", "1: tick 1573043 is past the last one a script may use, 1573042"},
    };
    for (const Bad& b : bad) {
        std::vector<zb::KeyEvent> ev;
        std::string error;
        EXPECT_FALSE(zb::parse_key_script(b.text, ev, error)) << b.text;
        EXPECT_EQ(error, b.error);
    }
}

}  // namespace
