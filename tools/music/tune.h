// The game's music as written in data/music/*.tune (the format is described in
// data/music/README.md), read into notes on a tick grid, and turned into CMF and MIDI files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/smf_writer.h"

namespace zb::music {

struct Patch {
    std::string name;
    InstrumentRecord record{};
    int gm_program = 1;  // 1-based, as General MIDI lists them
};

// The five instruments of the FM chip's rhythm section, in the order of its channels 12 to 16.
enum class Drum { kick, snare, tom, cymbal, hihat };

struct Part {
    std::string name;
    int channel = 0;  // 0-based
    int patch = 0;
    int gate = 90;  // per cent of a note's length that it sounds
    int velocity = 100;
    bool is_drum = false;
    Drum drum = Drum::kick;
    int fm_key = 60;  // the pitch a drum is struck at on the FM chip
    int gm_key = 36;  // its General MIDI drum key
};

struct Note {
    uint32_t start = 0, length = 0;  // ticks from the start of the song
    int part = 0, key = 0, velocity = 100;
};

struct Tune {
    std::string title;
    int tempo = 120;  // quarter notes per minute
    int clock = 96;   // CMF clock ticks per second
    int ticks_per_quarter = 48;
    std::vector<Patch> patches;
    std::vector<Part> parts;
    std::vector<Note> notes;
    std::vector<std::pair<uint32_t, int>> markers;  // tick, number
    uint32_t length = 0;                            // ticks; the song loops from here to its start
};

// Throws std::runtime_error("NAME:LINE: what") on anything it cannot read.
Tune read_tune(const std::string& text, const std::string& name);

std::vector<uint8_t> tune_to_cmf(const Tune& tune);
std::vector<uint8_t> tune_to_midi(const Tune& tune);

}  // namespace zb::music
