/*
 * Collects key changes between clock steps and hands them to the harness once the steps owed have
 * been served; a make code of 0 is ignored.
 */
#include "game/platform/live_keys.h"

#include "game/platform/harness.h"
#include "game/platform/keyboard.h"

namespace zb {

void LiveKeys::key_event(uint8_t make_code, bool down, char character) {
    if (make_code == 0) return;
    int& holders = holders_[make_code & 0x7F];
    if (down && holders++ > 0) return;
    // With two sources the count goes 1, 2, 1, 0 and only the last release is queued; a release
    // without a holder is dropped.
    if (!down && (holders == 0 || --holders > 0)) return;
    pending_.push_back({make_code, down, character});
}

void LiveKeys::catch_up(Platform& platform, Harness& harness, int64_t now, int64_t& served) {
    while (served < now) {
        harness.step_reached(platform, ++served);
        harness.release_script_keys(platform, served);
    }
    for (const PendingKey& key : pending_) {
        if (const KeyInfo* info = key_with_code(key.make_code))
            harness.deliver(platform, served, key.down, *info, key.character);
    }
    pending_.clear();
}

}  // namespace zb
