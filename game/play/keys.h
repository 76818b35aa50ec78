// The play keys, read from the keyboard port once per frame.
#pragma once

#include "game/game.h"

namespace zb {

// Make codes of the keys play reads; a release code is the make code + 128.
constexpr int kScanEsc = 1, kScanF10 = 68, kScanJ = 36, kScanK = 37;
constexpr int kScanUp = 72, kScanLeft = 75, kScanRight = 77;

enum class KeyOutcome { Continue, LevelCompleted, LeaveGame };

// Acts on scan_code by the key table: the first row whose code and condition match.
KeyOutcome act_on_scan_code(Game& g);

}  // namespace zb
