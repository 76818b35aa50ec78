// The baseline of the frame-loop benchmark: a bare SDL loop, as a minimal port would write it,
// that uploads a changing 320 x 200 frame to a streaming texture and presents it at the
// clock's rate in a window of the game's default size, with the renderer SDL chooses.
//   bare_present SECONDS [RENDERER_FILE]   (the renderer's name is written to the file)
#include <SDL.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/platform/timing.h"
#include "game/platform/view_fit.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::stod(argv[1]) : 10;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    const zb::ViewRect size = zb::window_for_scale(3, true);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          size.width, size.height, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, 320, 200);
    if (!texture) return 1;
    if (argc > 2) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        std::ofstream(argv[2]) << (info.name ? info.name : "?") << '\n';
    }
    std::vector<uint32_t> pixels(320 * 200, 0xFFFF0000u);
    const auto start = std::chrono::steady_clock::now();
    for (int64_t step = 1;; ++step) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        pixels[step % pixels.size()] ^= 0x00FFFFFFu;
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 320 * 4);
        SDL_RenderClear(renderer);
        const SDL_Rect dest{0, 0, size.width, size.height};
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
        SDL_RenderPresent(renderer);
        const double next = zb::steps_to_seconds(step);
        if (next > seconds) break;
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(next)));
    }
    SDL_Quit();
    return 0;
}
