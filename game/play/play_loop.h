// The frame loop of play.
#pragma once

#include "game/game.h"

namespace zb {

// Plays the built level frame by frame and returns at its end; restart_requested then tells
// the level builder whether to build the next level (0) or the same one again (1). F10
// leaves the game from inside through leave_to_dos.
void run_play_loop(Game& g);

// One frame, its wait included; false when the frame ended the level. The loop and the
// level tools share it.
bool run_play_frame(Game& g);

}  // namespace zb
