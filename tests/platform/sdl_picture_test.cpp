// The window's picture drawn again only where it changed looks exactly like the picture
// drawn whole: in each scaling mode, at sizes that scale evenly and unevenly, under the
// message band too. Windows of SDL's offscreen driver, so no display is needed.
#include <SDL.h>

#include <cstring>
#include <random>

#include "game/platform/sdl_picture.h"
#include "platform_fixture.h"

namespace {

class OffscreenVideo : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
};

struct Window {
    Window(int w, int h) : window(SDL_CreateWindow("t", 0, 0, w, h, 0)) {}
    ~Window() { SDL_DestroyWindow(window); }
    SDL_Window* window;
};

// The surface's pixels row by row, without the pitch's padding.
std::vector<uint32_t> pixels_of(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    std::vector<uint32_t> out(std::size_t(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out[std::size_t(y) * s->w], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    std::size_t(s->w) * 4);
    return out;
}

// Where `after` differs from `before`, row by row, as the window device reports it.
std::vector<zb::RowSpan> spans(const std::vector<uint32_t>& before,
                               const std::vector<uint32_t>& after) {
    std::vector<zb::RowSpan> out(zb::kScreenHeight, zb::RowSpan{zb::kScreenWidth, 0});
    for (int y = 0; y < zb::kScreenHeight; ++y)
        for (int x = 0; x < zb::kScreenWidth; ++x) {
            const std::size_t i = std::size_t(y) * zb::kScreenWidth + std::size_t(x);
            if (before[i] != after[i])
                out[std::size_t(y)] = {std::min(out[std::size_t(y)].from, x), x + 1};
        }
    return out;
}

TEST_F(OffscreenVideo, APictureChangedInPlacesLooksAsTheSameDrawnWhole) {
    if (SDL_GetWindowSurface(Window(8, 8).window) == nullptr) GTEST_SKIP() << SDL_GetError();
    struct Box {
        int x, y, w, h;
    };
    // Edges, single pixels, a figure's box, two spots far apart in one row, a whole row.
    const Box changes[] = {{0, 0, 1, 1},    {319, 199, 1, 1}, {150, 90, 9, 13}, {3, 40, 1, 1},
                           {300, 40, 1, 1}, {0, 120, 320, 1}, {317, 0, 3, 3}};
    struct Size {
        int w, h;
    } sizes[] = {{960, 720}, {1001, 677}};
    for (const zb::Scaling scaling :
         {zb::Scaling::Sharp, zb::Scaling::Integer, zb::Scaling::Nearest})
        for (const Size& size : sizes)
            for (const bool band : {false, true}) {
                SCOPED_TRACE(std::string(zb::scaling_name(scaling)) + " " + std::to_string(size.w) +
                             "x" + std::to_string(size.h) + (band ? " with the band" : ""));
                Window step(size.w, size.h), whole(size.w, size.h);
                zb::WindowPicture stepped(step.window, true, scaling);
                zb::Overlay overlay;
                if (band) {
                    overlay.add("a message over the picture", 60);
                    overlay.update(zb::Overlay::Clock::now());
                }
                std::mt19937 random(7);
                std::vector<uint32_t> picture(std::size_t(zb::kScreenWidth) * zb::kScreenHeight);
                for (uint32_t& p : picture) p = 0xFF000000u | (random() & 0xFFFFFF);
                ASSERT_TRUE(stepped.show(picture, zb::kScreenWidth, {}, overlay, true));
                for (const Box& box : changes) {
                    std::vector<uint32_t> next = picture;
                    for (int y = box.y; y < box.y + box.h; ++y)
                        for (int x = box.x; x < box.x + box.w; ++x)
                            next[std::size_t(y) * zb::kScreenWidth + std::size_t(x)] ^= 0xFFFFFF;
                    ASSERT_TRUE(
                        stepped.show(next, zb::kScreenWidth, spans(picture, next), overlay, false));
                    picture = next;
                    zb::WindowPicture fresh(whole.window, true, scaling);
                    ASSERT_TRUE(fresh.show(picture, zb::kScreenWidth, {}, overlay, true));
                    EXPECT_TRUE(pixels_of(step.window) == pixels_of(whole.window))
                        << "after the box at " << box.x << "," << box.y;
                }
            }
}

}  // namespace
