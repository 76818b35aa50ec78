// A level source (.lvl), compiled to its item and checked as the build checks it.
#include "fuzz_support.h"
#include "tools/levels/level_check.h"
#include "tools/levels/level_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zb::levels::LevelSource level;
    std::string error;
    if (zb::levels::parse_level_source("fuzz.lvl", std::string(zbfuzz::text(data, size)), level,
                                       error))
        (void)zb::levels::check_level_item(zb::levels::encode_level(level));
    return 0;
}
