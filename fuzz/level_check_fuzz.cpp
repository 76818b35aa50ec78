// A level file, read item by item as the game reads it, every item decoded by the game's level
// builder and checked as `zb_levels check` checks it.
#include "fuzz_support.h"
#include "tools/levels/level_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static zbfuzz::MemoryFile file;
    (void)zb::levels::check_level_file(file.hold(zbfuzz::text(data, size)));
    return 0;
}
