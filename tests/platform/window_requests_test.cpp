// The window's close button as a program other than the game answers it.
#include "platform_fixture.h"

namespace {

// Waits a clock step at a time until `step`; the step the run ended at, or -1.
int64_t wait_until(zb::Platform& pf, int64_t step) {
    try {
        while (pf.clock_step() < step) pf.wait_since(pf.timer_seconds(), 0.01f);
    } catch (const zb::QuitRequested&) {
        return pf.clock_step();
    }
    return -1;
}

}  // namespace

TEST(WindowRequests, AClosedWindowEndsTheRunUnlessTheProgramTakesTheRequest) {
    {
        zbtest::HeadlessPlatform h;
        h.device.close_at(5);
        EXPECT_EQ(wait_until(h.pf, 20), 5);
    }
    zbtest::HeadlessPlatform h;
    h.pf.take_close_requests(true);
    h.device.close_at(5);
    EXPECT_EQ(wait_until(h.pf, 4), -1);
    EXPECT_FALSE(h.pf.close_request_waiting());
    EXPECT_EQ(wait_until(h.pf, 20), -1);
    EXPECT_TRUE(h.pf.close_request_waiting());
    EXPECT_TRUE(h.pf.take_close_request());
    EXPECT_FALSE(h.pf.take_close_request());
    // Given back, the requests go with them, and a close ends the run again.
    h.device.close_at(25);
    EXPECT_EQ(wait_until(h.pf, 22), -1);
    h.pf.take_close_requests(false);
    EXPECT_FALSE(h.pf.deliver_close_request());
    EXPECT_EQ(wait_until(h.pf, 40), 25);
}
