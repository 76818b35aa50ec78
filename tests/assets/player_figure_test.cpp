// The figure's four frames, drawing and erasing by the same call, and its screen limits.
#include <gtest/gtest.h>

#include "game/assets/player_figure.h"
#include "game/platform/failure.h"
#include "level_fixture.h"

namespace {

TEST(PlayerFigure, EachFrameDrawsItsImageAndOtherValuesDrawNothing) {
    using I = zb::BankImage;
    // The frame is a float that has to match exactly: 1.5 draws nothing and is not rounded to 1 or
    // 2, unlike the position, which is rounded in the next test.
    const std::pair<float, zbtest::Images> frames[] = {{1, {I::Stand}},
                                                       {2, {I::StepLeft}},
                                                       {3, {I::StepRight}},
                                                       {4, {I::Ride}},
                                                       {0, {}},
                                                       {5, {}},
                                                       {1.5f, {}},
                                                       {-1, {}}};
    // A new game for each frame keeps a leftover image from counting towards the next one.
    for (const auto& [frame, images] : frames) {
        SCOPED_TRACE(frame);
        zbtest::LevelGame t;
        t.g.shell.player_x = 120, t.g.shell.player_y = 64, t.g.shell.figure_frame = frame;
        zb::draw_player_figure(t.g);
        EXPECT_EQ(t.images_at(120, 64), images);
        zb::draw_player_figure(t.g);
        EXPECT_TRUE(t.images_at(120, 64).empty());
    }
}

TEST(PlayerFigure, FitsInTheBottomRightCornerAndFailsOneStepFurther) {
    zbtest::LevelGame t;
    t.g.shell.figure_frame = 1;
    // The image is 17 pixels each way, so it ends at 303 + 16 = 319 and 183 + 16 = 199, the last
    // column and row of the screen.
    t.g.shell.player_x = 303, t.g.shell.player_y = 183;
    zb::draw_player_figure(t.g);
    EXPECT_EQ(t.images_at(303, 183), (zbtest::Images{zb::BankImage::Stand}));
    t.g.shell.player_x = 303.5f;  // rounds to 304
    EXPECT_THROW(zb::draw_player_figure(t.g), zb::RunTimeFailure);
    // The column is well inside the screen here, so only the row can cause the failure.
    t.g.shell.player_x = 10, t.g.shell.player_y = -1;
    EXPECT_THROW(zb::draw_player_figure(t.g), zb::RunTimeFailure);
}

}  // namespace
