// The state of one run of the music player.
#pragma once

#include <cstdint>

#include "music/sbsim_link.h"
#include "sbsim/protocol/functions.h"

namespace music {

using sbsim::protocol::fm_bit;
using sbsim::protocol::midi_bit;

struct Player {
    SbsimLink& sbsim;
    uint16_t music_available = 0;  // read once per run
    uint16_t music_status = 0;     // read again where a command says
    bool debug_on = false;
};

void read_music_status(Player& p);

}  // namespace music
