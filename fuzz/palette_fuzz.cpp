// The palette file, read by the game's own routine.
#include "fuzz_support.h"
#include "game/game.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/platform.h"
#include "game/shell/palette_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zbfuzz::enter_private_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static zb::Harness harness;
    static zb::HeadlessDevice device(harness, 0);
    static zb::Platform platform(device);
    static zb::Game game(platform);
    zbfuzz::write_file("pal.stp", zbfuzz::text(data, size));
    try {
        zb::load_palette_file(game);
    } catch (const zb::RunTimeFailure&) {
    }
    platform.close_all_files();
    return 0;
}
