// The state of one run of the music player.
#pragma once

#include <cstdint>

#include "music/sbsim_link.h"

namespace music {

constexpr uint16_t fm_bit = 1;
constexpr uint16_t midi_bit = 16;

struct Player {
    SbsimLink& sbsim;
    uint16_t music_available = 0;  // function 0x0001 AND 17, read once per run
    uint16_t music_status = 0;     // function 0x0003 AND 17, read again where a command says
    bool debug_on = false;
};

void read_music_status(Player& p);

}  // namespace music
