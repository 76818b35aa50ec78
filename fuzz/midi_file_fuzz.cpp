// A standard MIDI file: read, and played for a while on the MIDI engine when its soundfont
// is installed.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sbsim/midi/midi_engine.h"
#include "sbsim/midi/smf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto engine = [] {
        std::string error;
        return sbsim::make_midi_engine(48000, sbsim::default_soundfont, error);
    }();
    const auto smf = sbsim::midi::read_smf({data, size});
    if (!smf) return 0;
    (void)sbsim::midi::duration_seconds(*smf);
    if (!engine || !engine->load({data, data + size})) return 0;
    engine->set_repeat(65535);
    engine->play();
    static std::vector<float> sound(2 * 1024);
    engine->render(sound.data(), 1024);
    engine->stop();
    return 0;
}
