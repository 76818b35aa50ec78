// The state of one run of the music player.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "music/sbsim_link.h"
#include "sbsim/protocol/functions.h"

namespace music {

using sbsim::protocol::fm_bit;
using sbsim::protocol::midi_bit;

// Where the player's messages go: standard output, or the caller's text when the player runs
// in the caller's own process.
using MessageOut = std::function<void(std::string_view text)>;
void write_standard_output(std::string_view text);

struct Player {
    SbsimLink& sbsim;
    MessageOut out = write_standard_output;
    // A driver in the caller's process plays on only between the caller's calls, so a WAIT
    // there would wait for ever.
    bool can_wait = true;
    uint16_t music_available = 0;  // read once per run
    uint16_t music_status = 0;     // read again where a command says
    bool debug_on = false;
};

void read_music_status(Player& p);

}  // namespace music
