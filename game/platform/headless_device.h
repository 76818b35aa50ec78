// The headless device: no window, a virtual clock that moves only inside waits, one step at
// a time, so a run is exactly reproducible and runs as fast as the code allows.
#pragma once

#include <vector>

#include "game/platform/device.h"
#include "game/platform/harness.h"

namespace zb {

class HeadlessDevice : public Device {
  public:
    HeadlessDevice(Harness& harness, double clock_start)
        : harness_(harness), day_start_(clock_start) {}

    double day_start() const override { return day_start_; }
    int64_t clock_step() override { return step_; }
    void attach(Platform& platform) override;
    // A wait for a key when the script has no key left and no key repeats would never end:
    // without a tick limit the run stops there, as at the limit; with one, the clock runs on
    // to it, so screenshots and the limit come where they were asked for. Play waits only for
    // the clock: without a tick limit it stops kScriptEndGrace steps after the script's last
    // key, long enough for a figure still moving to reach the exit.
    void wait(Platform& platform, WaitKind kind) override;
    void poll_input(Platform&) override {}
    // The window is closed as the clock reaches `step`, as by its close button.
    void close_at(int64_t step) { closes_.push_back(step); }

  private:
    Harness& harness_;
    double day_start_;
    int64_t step_ = 0;
    bool waited_ = false;
    std::vector<int64_t> closes_;
};

}  // namespace zb
