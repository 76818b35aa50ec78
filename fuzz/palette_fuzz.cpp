// The palette file, read by the game's own routine.
#include "game/assets/palette_file.h"
#include "game_platform.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zbfuzz::enter_private_folder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zbfuzz::read_data_file("pal.stp", zbfuzz::text(data, size), zb::load_palette_file);
    return 0;
}
