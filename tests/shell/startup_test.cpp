// The title's end state and start_play's playfield, by the game's own routines on a headless
// screen.
#include <gtest/gtest.h>

#include <vector>

#include "game/assets/image_bank.h"
#include "game/levels/tile_map.h"
#include "game/platform/failure.h"
#include "game/shell/exits.h"
#include "game/shell/startup.h"
#include "game/shell/title.h"
#include "game_run.h"
#include "headless_game.h"

namespace zbtest {
namespace {

constexpr int kW = zb::kScreenWidth;

// Something under and around the title that the animation must give back untouched. The
// title's own text cells are left 0, since printing the title overwrites them.
void draw_background(zb::Platform& pf) {
    for (int y = 0; y < zb::kScreenHeight; ++y) {
        if (y >= 40 && y <= 47) continue;
        pf.fill_box(0, float(y), 319, float(y), float(1 + (y * 7) % 200));
    }
    for (int x = 0; x < kW; x += 5) pf.draw_line(float(x), 40, float(x), 47, 9);
    pf.fill_box(64, 40, 247, 47, 0);
}

std::vector<uint8_t> screen_of(const zb::Platform& pf) {
    return {pf.screen(), pf.screen() + kW * zb::kScreenHeight};
}

// The screen the title must leave: the background with letter k exclusive-ored at
// (56 + 8k, 85).
std::vector<uint8_t> expected_title_screen(std::vector<uint8_t> screen, const zb::Game& g) {
    for (int k = 1; k <= zb::TitleState::kLetters; ++k) {
        const auto& image = g.title.title_letters[k];
        EXPECT_EQ(image[0] | image[1] << 8, 64) << "letter " << k << " width x 8";
        EXPECT_EQ(image[2] | image[3] << 8, 8) << "letter " << k << " height";
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                screen[(85 + y) * kW + 56 + 8 * k + x] ^= image[4 + 8 * y + x];
    }
    return screen;
}

TEST(TitleSequence, LettersRestOnRow85AndEverythingElseIsAsBefore) {
    for (const char* keys : {"", "30 tap A\n"}) {
        HeadlessGame h(keys);
        draw_background(h.pf);
        const std::vector<uint8_t> before = screen_of(h.pf);
        zb::run_title_sequence(h.g);
        EXPECT_EQ(h.g.title.settled_count, 23) << keys;
        EXPECT_EQ(h.g.title.no_delay, keys[0] ? 1 : 0) << keys;
        for (int k = 1; k <= zb::TitleState::kLetters; ++k) {
            EXPECT_EQ(h.g.title.settled[k], 1);
            EXPECT_GT(h.g.title.y[k], 85) << "a letter comes to rest after passing row 85";
        }
        EXPECT_EQ(screen_of(h.pf), expected_title_screen(before, h.g)) << keys;
        // The title was really printed: its letters are not all background.
        int glyph_pixels = 0;
        for (int k = 1; k <= zb::TitleState::kLetters; ++k)
            for (std::size_t i = 4; i < h.g.title.title_letters[k].size(); ++i)
                glyph_pixels += h.g.title.title_letters[k][i] == 32;
        EXPECT_GT(glyph_pixels, 100);
    }
}

TEST(StartPlay, FrameIsSolidAndNothingElseInTheMapIsWritten) {
    HeadlessGame h;
    h.write("zbla.pix", fixture_picture());
    h.write("levels.zb", "");  // no level: the builder leaves at once, the frame stays drawn
    zb::load_tile_images(h.g);
    for (int c = 0; c < zb::TileMap::kColumns; ++c)
        for (int r = 0; r < zb::TileMap::kRows; ++r)
            h.g.levels.tile_map.cell_kind[c][r] = zb::CellKind::Bonus;
    h.pf.set_palette(0, 983040);
    h.g.shell.player_x = 100;
    h.g.shell.player_y = 67;
    EXPECT_THROW(zb::start_play(h.g), zb::ProgramEnded);

    for (int c = 0; c < zb::TileMap::kColumns; ++c) {
        for (int r = 0; r < zb::TileMap::kRows; ++r) {
            const bool ring =
                c <= zb::kFrameLastColumn && r <= zb::kFrameLastRow &&
                (c == 0 || c == zb::kFrameLastColumn || r == 0 || r == zb::kFrameLastRow);
            EXPECT_EQ(h.g.levels.tile_map.cell_kind[c][r],
                      ring ? zb::CellKind::Solid : zb::CellKind::Bonus)
                << "cell " << c << "," << r;
        }
    }
    EXPECT_EQ(h.pf.palette_entry(0), 0u);
    EXPECT_EQ(h.g.shell.colour2_blue, 55);
    EXPECT_EQ(h.g.shell.colour2_green, 34);
    EXPECT_EQ(h.g.shell.score, 0);
    EXPECT_EQ(h.g.shell.player_x, 100) << "the menu's position is left for the builder";
    EXPECT_TRUE(h.pf.in_text_mode());
    EXPECT_NE(h.pf.text_screen().find("Exiting to DOS !"), std::string::npos);
}

}  // namespace
}  // namespace zbtest
