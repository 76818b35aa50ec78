// render_music FILE.cmf OUT.wav [SECONDS] [TRANSPOSE]: plays a CMF file on the driver's FM
// engine as fast as it can and writes the sound, for authors to listen to and inspect.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "sbsim/audio/wav_file.h"
#include "sbsim/fm/fm_engine.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: render_music FILE.cmf OUT.wav [SECONDS] [TRANSPOSE]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    constexpr int rate = 48000;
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
    engine->play();
    sbsim::WavFile wav;
    if (!wav.open(argv[2], rate)) {
        std::cerr << "render_music: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::vector<float> block(2 * 4800);
    for (double t = 0; t < seconds && engine->playing(); t += 0.1) {
        std::fill(block.begin(), block.end(), 0.0f);
        engine->render(block.data(), 4800);
        wav.write(block.data(), 4800);
    }
    return 0;
}
