#include "game/play/keys.h"

#include <algorithm>
#include <array>

#include "game/platform/scan_codes.h"
#include "game/play/vertical_motion.h"

namespace zb {

namespace {

constexpr int kAnyOther = -1;  // a code that no other row names, release codes included
constexpr float kKeyStep = 2, kKeyLimit = 8;

struct KeyRow {
    int scan_code;
    bool (*condition)(const Game&);
    KeyOutcome (*effect)(Game&);
};

bool always(const Game&) {
    return true;
}
KeyOutcome nothing(Game&) {
    return KeyOutcome::Continue;
}

// Tested in this order; a row whose code matches but whose condition fails lets the later
// rows be tested, so a held arrow at its limit changes nothing (skip_armed included).
constexpr std::array<KeyRow, 9> kKeyTable{{
    {kScanJ, [](const Game& g) { return g.play.skip_armed == 1; },
     [](Game&) { return KeyOutcome::LevelCompleted; }},
    {kScanJ, [](const Game& g) { return g.play.skip_armed == 0; }, nothing},
    {kScanK, always,
     [](Game& g) {
         g.play.skip_armed = 1;
         return KeyOutcome::Continue;
     }},
    {kScanEsc, always,
     [](Game& g) {
         g.play.restart_requested = 1;  // served at the restart step of this frame
         return KeyOutcome::Continue;
     }},
    {kScanF10, always, [](Game&) { return KeyOutcome::LeaveGame; }},
    {kScanLeft,
     [](const Game& g) { return g.play.walk_speed > -kKeyLimit && g.play.steer_lock == 0; },
     [](Game& g) {
         g.play.walk_speed -= kKeyStep;
         g.play.recoil_dir = +1;
         return KeyOutcome::Continue;
     }},
    {kScanRight,
     [](const Game& g) { return g.play.walk_speed < kKeyLimit && g.play.steer_lock == 0; },
     [](Game& g) {
         g.play.walk_speed += kKeyStep;
         g.play.recoil_dir = -1;
         return KeyOutcome::Continue;
     }},
    {kScanUp, always,
     [](Game& g) {
         try_jump(g);
         return KeyOutcome::Continue;
     }},
    {kAnyOther, always,
     [](Game& g) {
         g.play.skip_armed = 0;
         return KeyOutcome::Continue;
     }},
}};

bool named_by_table(int code) {
    return std::any_of(kKeyTable.begin(), kKeyTable.end(),
                       [code](const KeyRow& row) { return row.scan_code == code; });
}

}  // namespace

KeyOutcome act_on_scan_code(Game& g) {
    int code = g.shell.scan_code;
    bool named = named_by_table(code);
    for (const KeyRow& row : kKeyTable) {
        bool code_matches = row.scan_code == kAnyOther ? !named : row.scan_code == code;
        if (code_matches && row.condition(g)) return row.effect(g);
    }
    return KeyOutcome::Continue;
}

}  // namespace zb
