// What both devices do as their clock steps: scripted keys (--keys), the key record
// (--record), screenshots (--screenshot) and the tick limit (--ticks).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/platform/key_script.h"

namespace zb {

class Platform;

struct ScreenshotRequest {
    int64_t tick;  // -1 = at the end of the run
    std::string path;
};

struct HarnessSetup {
    std::vector<KeyEvent> keys;
    std::vector<ScreenshotRequest> screenshots;
    std::optional<int64_t> tick_limit;
    std::string record_path;  // "" = no record
    // A replay (--keys) with no tick limit: play ends a while after the script's last key.
    // Tools that step the game themselves leave it off.
    bool end_play_after_script = false;
};

class Harness {
  public:
    // Fails (returns false, with `error`) when the record cannot be written.
    bool open(HarnessSetup setup, std::string& error);

    // The clock is at step 0: keys of step 0 go in.
    void begin(Platform& platform);
    // Step 0 as the first wait begins: its screenshots, and a tick limit of 0.
    void before_first_wait(Platform& platform);
    // The clock has reached `step`: screenshots of that step are written, the tick limit is
    // checked (RunStopped), then the typematic repeats due and the keys of that step go in.
    void step_reached(Platform& platform, int64_t step);
    // A key delivered at `step` and recorded: a real keyboard's, or one of the script.
    void deliver(Platform& platform, int64_t step, bool down, const KeyInfo& key, char character);
    bool script_ended() const { return next_key_ == setup_.keys.size(); }
    // The tick of the script's last key; 0 for an empty script.
    int64_t last_script_tick() const { return setup_.keys.empty() ? 0 : setup_.keys.back().tick; }
    // For the window, where play goes on after the script: at the first step after the
    // script's last key, every key it left held goes up, and is recorded so.
    void release_script_keys(Platform& platform, int64_t step);
    bool has_tick_limit() const { return setup_.tick_limit.has_value(); }
    bool ends_play_after_script() const { return setup_.end_play_after_script; }
    // End screenshots; closes the record.
    void finish(const Platform& platform);

  private:
    void shots_at(const Platform& platform, int64_t tick);
    void check_limit(int64_t step) const;
    void deliver_due(Platform& platform, int64_t step);

    HarnessSetup setup_;
    std::size_t next_key_ = 0;
    std::vector<const KeyInfo*> script_held_;
    bool script_released_ = false;
    KeyRecorder recorder_;
};

// Writes the graphics screen with its palette as a 320 x 200 PNG; false with `error` if not.
bool write_screenshot(const Platform& platform, const std::string& path, int scale,
                      std::string* error);

}  // namespace zb
