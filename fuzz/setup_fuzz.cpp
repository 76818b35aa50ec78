// The setup file, and the music command the game makes of it.
#include "game/shell/setup_file.h"
#include "game_platform.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zbfuzz::enter_private_folder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zbfuzz::read_data_file("setup.zb", zbfuzz::text(data, size), [](zb::Game& game) {
        zb::read_setup_file(game);
        (void)zb::music_play_command(game);
    });
    return 0;
}
