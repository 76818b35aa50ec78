// The mouse events a device hands to the platform: in order, on the screen, bounded.
#include "platform_fixture.h"

using zb::MouseButton;
using zb::MouseEvent;

TEST(Mouse, EventsComeInOrderClampedToTheScreen) {
    zbtest::HeadlessPlatform h;
    h.pf.deliver_mouse({MouseEvent::Kind::Press, 10, 20, MouseButton::Left});
    // Both coordinates are outside: x is raised from -5 to 0 and y lowered from 400 to the bottom
    // row.
    h.pf.deliver_mouse({MouseEvent::Kind::Move, -5, 400});
    // Only x is outside here, yet that alone makes on_screen false.
    h.pf.deliver_mouse({MouseEvent::Kind::Wheel, 500, 3, MouseButton::None, -2});
    // The declarators are initialised from left to right, so a is the oldest event.
    auto a = h.pf.poll_mouse(), b = h.pf.poll_mouse(), c = h.pf.poll_mouse();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->kind, MouseEvent::Kind::Press);
    EXPECT_EQ(a->button, MouseButton::Left);
    EXPECT_EQ(a->x, 10);
    EXPECT_EQ(a->y, 20);
    EXPECT_TRUE(a->on_screen);
    EXPECT_FALSE(b->on_screen);  // beside the picture: at its edge, and said so
    EXPECT_FALSE(c->on_screen);
    EXPECT_EQ(b->x, 0);
    EXPECT_EQ(b->y, zb::kScreenHeight - 1);
    EXPECT_EQ(c->x, zb::kScreenWidth - 1);
    EXPECT_EQ(c->wheel, -2);
    EXPECT_FALSE(h.pf.poll_mouse());
}

TEST(Mouse, AFloodKeepsTheNewestEvents) {
    zbtest::HeadlessPlatform h;
    for (int i = 0; i < 100000; ++i) h.pf.deliver_mouse({MouseEvent::Kind::Move, i % 320, 7});
    int count = 0, last_x = -1;
    while (auto e = h.pf.poll_mouse()) {
        ++count;
        last_x = e->x;
    }
    EXPECT_LE(count, 1000);
    EXPECT_GT(count, 0);
    // The last event delivered has x = 99999 % 320 = 159, so a full queue must give up old events,
    // not refuse new ones.
    EXPECT_EQ(last_x, 99999 % 320);
}
