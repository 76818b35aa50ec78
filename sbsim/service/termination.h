// The signals that end the service. They are blocked in every thread and read from a
// descriptor by the server's loop, so the socket is always removed on the way out.
#pragma once

#include <csignal>

namespace sbsim::service {

sigset_t termination_signals();
// Call before any thread starts: threads inherit the mask.
void block_termination_signals();

}  // namespace sbsim::service
