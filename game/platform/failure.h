// The game's one failure path. Any operation that fails throws RunTimeFailure; main() catches
// it and hands control to the error trap. The cause is for --verbose only: the screen always
// shows the game's one fixed message.
#pragma once

#include <stdexcept>
#include <string>

namespace zb {

struct RunTimeFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown from a wait when the player closes the window; main() takes the orderly exit.
// Not an exception type, so no failure handler catches it.
struct QuitRequested {};

[[noreturn]] inline void fail(const std::string& cause) {
    throw RunTimeFailure(cause);
}

}  // namespace zb
