// The picture file: a header that says where its bytes go, and the bytes.
#include "game_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static zbfuzz::MemoryFile file;
    zb::Platform& platform = zbfuzz::headless_platform();
    platform.set_graphics_mode();
    try {
        platform.load_picture(file.hold(zbfuzz::text(data, size)));
    } catch (const zb::RunTimeFailure&) {
    }
    return 0;
}
