// A CMF file: read, loaded into the FM engine and played for a while, repeating.
#include <vector>

#include "fuzz_support.h"
#include "sbsim/fm/cmf_file.h"
#include "sbsim/fm/fm_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto engine = sbsim::make_fm_engine(48000, sbsim::FmEmulator::fast);
    const std::span<const uint8_t> bytes(data, size);
    if (!sbsim::fm::read_cmf(bytes)) return 0;
    if (!engine->load({data, data + size})) return 0;
    engine->set_repeat(65535);
    engine->play();
    static std::vector<float> sound(2 * 4096);
    engine->render(sound.data(), 4096);
    engine->stop();
    return 0;
}
