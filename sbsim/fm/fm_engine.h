// FM music: CMF files played on an emulated OPL chip.
#pragma once

#include <memory>
#include <string_view>

#include "sbsim/engine/music_engine.h"

namespace sbsim {

enum class FmEmulator {
    nuked,  // the accurate one (default)
    fast,   // cheaper, less exact
};

// Reads "nuked" or "fast"; false for anything else.
bool parse_fm_emulator(std::string_view name, FmEmulator& which);

namespace fm {
class OplChip;
}

std::unique_ptr<MusicEngine> make_fm_engine(int output_rate, FmEmulator which = FmEmulator::nuked);
// The same on a chip of the caller's, one that observes the music's writes, say.
std::unique_ptr<MusicEngine> make_fm_engine(int output_rate, std::unique_ptr<fm::OplChip> chip);

}  // namespace sbsim
