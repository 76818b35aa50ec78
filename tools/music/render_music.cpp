// render_music FILE.cmf OUT.wav [SECONDS] [TRANSPOSE]: plays a CMF file on the driver's FM
// engine as fast as it can and writes the sound as the driver plays it: through its mixer in
// its 10 ms steps, the end rung out, or after SECONDS stopped with its fade.
#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/regular_file.h"
#include "sbsim/audio/mixer.h"
#include "sbsim/audio/output.h"
#include "sbsim/audio/paced_output.h"
#include "sbsim/audio/wav_file.h"
#include "sbsim/fm/fm_engine.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: render_music FILE.cmf OUT.wav [SECONDS] [TRANSPOSE]\n";
        return 2;
    }
    std::string text, error;
    if (!zb::files::read_regular_file(argv[1], text, error)) {
        std::cerr << "render_music: cannot read " << argv[1] << ": " << error << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes(text.begin(), text.end());
    constexpr int rate = sbsim::default_output_rate;
    auto engine = sbsim::make_fm_engine(rate);
    if (!engine->load(bytes)) {
        std::cerr << "render_music: " << argv[1] << " is not a playable CMF file\n";
        return 1;
    }
    double seconds = 90;
    try {
        if (argc > 3) seconds = std::stod(argv[3]);
        if (argc > 4) engine->set_transpose(std::stoi(argv[4]));
    } catch (const std::logic_error&) {
        std::cerr << "render_music: SECONDS and TRANSPOSE are numbers\n";
        return 2;
    }
    sbsim::WavFile wav;
    if (!wav.open(argv[2], rate)) {
        std::cerr << "render_music: cannot write " << argv[2] << "\n";
        return 1;
    }
    sbsim::Mixer mixer(rate);
    mixer.add(engine.get());
    engine->play();
    const std::size_t step = rate / sbsim::paced_steps_per_second;
    const auto limit = static_cast<uint64_t>(std::max(0.0, seconds) * rate);
    std::vector<float> block(2 * step);
    while (!mixer.idle()) {
        if (engine->playing() && mixer.frames_rendered() >= limit) engine->stop();
        mixer.render(block.data(), step);
        wav.write(block.data(), step);
    }
    return 0;
}
