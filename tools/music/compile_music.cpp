// compile_music SOURCE.tune OUT.cmf OUT.mid: the game's music from its readable source.
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/regular_file.h"
#include "tools/music/tune.h"

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Binary mode, as a byte equal to a line feed would be expanded in text mode on Windows.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // After a failed open the write does nothing and the stream stays failed, so this one test
    // covers both.
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: compile_music SOURCE.tune OUT.cmf OUT.mid\n";
        return 2;
    }
    std::string text, error;
    if (!zb::files::read_regular_file(argv[1], text, error)) {
        std::cerr << "compile_music: cannot read " << argv[1] << ": " << error << "\n";
        return 1;
    }
    try {
        zb::music::Tune tune = zb::music::read_tune(text, argv[1]);
        // The MIDI file is not attempted when the CMF file fails.
        if (!write_file(argv[2], zb::music::tune_to_cmf(tune)) ||
            !write_file(argv[3], zb::music::tune_to_midi(tune))) {
            std::cerr << "compile_music: cannot write the output files\n";
            return 1;
        }
    } catch (const std::exception& e) {
        // No program name is put in front, because read_tune's messages already begin with the
        // source name and line.
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
