/*
 * Carries out the work tied to clock steps. open must come first, as the other calls read the
 * setup it stores; then begin, before_first_wait, step_reached for later steps, and finish. Keys
 * of the script and of a device both pass through deliver, so the keyboard and the record get the
 * same events. The script is read through an index that only moves forward, so its events must be
 * sorted by tick.
 */
#include "game/platform/harness.h"

#include <array>
#include <iostream>

#include "game/platform/device.h"
#include "game/platform/platform.h"
#include "game/platform/png_writer.h"

namespace zb {

bool write_screenshot(const Platform& platform, const std::string& path, int scale,
                      std::string* error) {
    std::array<uint32_t, 256> palette;
    for (int i = 0; i < 256; ++i) palette[i] = platform.palette_entry(i);
    return write_png(path, {platform.screen(), std::size_t(kScreenWidth) * kScreenHeight},
                     kScreenWidth, kScreenHeight, palette, scale, error);
}

bool Harness::open(HarnessSetup setup, std::string& error) {
    setup_ = std::move(setup);
    if (!setup_.record_path.empty() && !recorder_.open(setup_.record_path)) {
        error = "cannot write key record " + setup_.record_path;
        return false;
    }
    return true;
}

void Harness::deliver(Platform& platform, int64_t step, bool down, const KeyInfo& key,
                      char character) {
    Keyboard& keyboard = platform.keyboard();
    if (down)
        keyboard.press(key.make_code, character, step, key.buffered);
    else
        keyboard.release(key.make_code);
    recorder_.note(step, down, key);
}

void Harness::shots_at(const Platform& platform, int64_t tick) {
    for (const ScreenshotRequest& shot : setup_.screenshots) {
        // Several requests may share a tick. A picture that cannot be written is reported and the
        // run goes on.
        if (shot.tick != tick) continue;
        std::string error;
        if (!write_screenshot(platform, shot.path, 1, &error))
            std::cerr << "zabrik: " << error << '\n';
    }
}

void Harness::begin(Platform& platform) {
    deliver_due(platform, 0);
}

void Harness::before_first_wait(Platform& platform) {
    shots_at(platform, 0);
    check_limit(0);
}

void Harness::check_limit(int64_t step) const {
    // A limit of 10 stops the run on reaching step 10, before that step's keys go in.
    if (setup_.tick_limit && step >= *setup_.tick_limit) throw RunStopped{124, "tick limit"};
}

void Harness::step_reached(Platform& platform, int64_t step) {
    // Before the limit check, whose throw would otherwise lose the pictures asked for at the last
    // step.
    shots_at(platform, step);
    check_limit(step);
    deliver_due(platform, step);
}

// Repeats that fell due come before the step's key events, as they do for live keys, which
// the window device delivers after the step: so a record replays to the same keys.
void Harness::deliver_due(Platform& platform, int64_t step) {
    platform.keyboard().advance_to(step);
    // Events of skipped steps are caught up here, and are delivered and recorded under the present
    // step.
    while (next_key_ < setup_.keys.size() && setup_.keys[next_key_].tick <= step) {
        const KeyEvent& e = setup_.keys[next_key_++];
        deliver(platform, step, e.down, *e.key, e.key->plain);
        // Removed first, so a key pressed twice is listed once and a release takes it off the
        // list.
        std::erase(script_held_, e.key);
        if (e.down) script_held_.push_back(e.key);
    }
}

void Harness::release_script_keys(Platform& platform, int64_t step) {
    // The test for an empty script must precede back(). With a last event at tick 50, the release
    // comes at step 51 or later, and only once.
    if (script_released_ || !script_ended() || setup_.keys.empty() ||
        step <= setup_.keys.back().tick)
        return;
    script_released_ = true;
    for (const KeyInfo* key : script_held_) deliver(platform, step, false, *key, 0);
    script_held_.clear();
}

void Harness::finish(const Platform& platform) {
    // The clock never reaches -1; it marks the pictures of the end.
    shots_at(platform, -1);
    recorder_.close();
}

}  // namespace zb
