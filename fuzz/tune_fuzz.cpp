// A tune source, read and written as CMF and MIDI as the music compiler does.
#include <stdexcept>

#include "fuzz_support.h"
#include "tools/music/tune.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    try {
        const zb::music::Tune tune =
            zb::music::read_tune(std::string(zbfuzz::text(data, size)), "fuzz.tune");
        (void)zb::music::tune_to_cmf(tune);
        (void)zb::music::tune_to_midi(tune);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
