// The picture file: a header that says where its bytes go, and the bytes.
#include "fuzz_support.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static zbfuzz::MemoryFile file;
    static zb::Harness harness;
    static zb::HeadlessDevice device(harness, 0);
    static zb::Platform platform(device);
    platform.set_graphics_mode();
    try {
        platform.load_picture(file.hold(zbfuzz::text(data, size)));
    } catch (const zb::RunTimeFailure&) {
    }
    return 0;
}
