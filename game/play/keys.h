// The play keys, read from the keyboard port once per frame.
#pragma once

#include "game/game.h"

namespace zb {

enum class KeyOutcome { Continue, LevelCompleted, LeaveGame };

// Acts on scan_code by the key table: the first row whose code and condition match.
KeyOutcome act_on_scan_code(Game& g);

}  // namespace zb
