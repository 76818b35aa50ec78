#include "music/player.h"

namespace music {

void read_music_status(Player& p) {
    p.music_status = p.sbsim.sbsim_call(0x0003, 0).ax & 17;
}

}  // namespace music
