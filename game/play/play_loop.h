// The frame loop of play.
#pragma once

#include "game/game.h"

namespace zb {

// How a frame ends. After LevelEnded, restart_requested tells the level builder whether to
// build the next level (0) or the same one again (1). LeaveGame (F10) ends the frame at once,
// untraced; leaving is the shell's business.
enum class PlayOutcome { Continue, LevelEnded, LeaveGame };

// Plays the built level frame by frame until a frame answers LevelEnded or LeaveGame.
PlayOutcome run_play_loop(Game& g);

// One frame, its wait included. The loop and the level tools share it.
PlayOutcome run_play_frame(Game& g);

}  // namespace zb
