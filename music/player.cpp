/*
 * Asks the driver what is active and keeps only the music bits.
 */
#include "music/player.h"

namespace music {

using sbsim::protocol::Function;
using sbsim::protocol::music_bits;

void read_music_status(Player& p) {
    p.music_status = p.sbsim.sbsim_call(Function::music_status, 0).ax & music_bits;
}

}  // namespace music
