// Keys of a device on the real clock (the window, the page): what went down or up since the
// last clock step, counted per make code over every source that holds it (keyboard, pad), so
// a key two sources hold goes up only when both let go.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zb {

class Harness;
class Platform;

class LiveKeys {
  public:
    // A source pressed or let go of `make_code`; only the first press and the last release
    // of a key reach the game.
    void key_event(uint8_t make_code, bool down, char character);

    // The clock reached `now`: every step up to it is served in turn, then the keys that
    // came meanwhile go in at the step served last. `served` is the device's served step.
    void catch_up(Platform& platform, Harness& harness, int64_t now, int64_t& served);

  private:
    // A key reaches the game at the start of the next clock step, which is also the step the
    // record gives it, so a replay sees it exactly where the game did.
    struct PendingKey {
        uint8_t make_code;
        bool down;
        char character;
    };
    std::vector<PendingKey> pending_;
    std::array<int, 128> holders_{};  // sources holding each make code
};

}  // namespace zb
