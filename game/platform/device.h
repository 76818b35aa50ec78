// The seam between the platform's facilities and what runs them: a window or the headless
// harness. A device owns the clock and the input; the Platform owns everything the game sees.
#pragma once

#include <cstdint>
#include <string>

namespace zb {

class Platform;

// What the player changed in the window during a run, to be remembered.
struct WindowChanges {
    bool fullscreen_changed = false;
    bool fullscreen = false;
    bool size_changed = false;
    int width = 0, height = 0;  // the window's size outside fullscreen
    bool position_changed = false;
    int x = 0, y = 0;  // the place of its frame's corner outside fullscreen
};

enum class WaitKind {
    Clock,  // until the clock steps
    Key,    // until the clock steps or a key arrives; the game wants a key
};

class Device {
  public:
    virtual ~Device() = default;

    // Time of day at clock step 0, in seconds since midnight.
    virtual double day_start() const = 0;
    // The clock step in progress.
    virtual int64_t clock_step() = 0;
    // Called once when the Platform is ready: input due at step 0 goes in here.
    virtual void attach(Platform& platform) = 0;
    // Shows the picture if it changed, then sleeps until the clock steps or input arrives,
    // delivering due input to platform.keyboard(). May throw QuitRequested or RunStopped.
    virtual void wait(Platform& platform, WaitKind kind) = 0;
    // Delivers input that is due without sleeping.
    virtual void poll_input(Platform& platform) = 0;
    virtual WindowChanges window_changes() const { return {}; }
    // A message for the player (a warning, a saved screenshot), already on standard error: a
    // window shows it for a few seconds over the picture.
    virtual void tell_player(const std::string& /*message*/) {}
    // True where the trace is shown as it is written (the page's console): every object goes
    // out whole at once instead of when a buffer is full.
    virtual bool shows_trace() const { return false; }
    // The game has ended with `exit_status`: a device that stays on screen after it (the
    // page) shows the last picture, which is the text screen the game left.
    virtual void finish(const Platform&, int /*exit_status*/) {}
    // The program's title for its window; a device without one has nothing to show it on.
    virtual void set_title(const std::string& /*title*/) {}
    // The program answers a close itself from now on (or no longer): a device whose close
    // cannot wait for the program (a page's tab) has it asked about first.
    virtual void take_close_requests(bool /*taken*/) {}
};

}  // namespace zb

namespace zb {

// Thrown by a device to end the run early (the tick limit, a key script that has run out
// while the game waits for a key). Not an exception type: no failure handler catches it.
struct RunStopped {
    int exit_status;
    std::string reason;  // for standard error
};

}  // namespace zb
