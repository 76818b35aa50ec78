// From program start to the first level: the start-up sequence and start_play.
#pragma once

#include "game/game.h"

namespace zb {

// Loading, title, settings, key wait and menu; then start_play. Never returns normally: the
// program ends by ProgramEnded or a RunTimeFailure unwinding to main().
[[noreturn]] void run_start_up_sequence(Game& g);

// Clears the screen, opens the level file for the rest of the run, starts the music, draws
// the playfield frame, presets the score, then alternates level building and play.
[[noreturn]] void start_play(Game& g);

}  // namespace zb
