// The driver's socket when systemd listens on it for the driver (sbsim.socket): taken over
// from systemd by the service it starts, and left alone by `sbsim start`.
#pragma once

#include <string>

namespace sbsim::service {

// The listening socket systemd passed to this process (LISTEN_PID, LISTEN_FDS), made
// non-blocking: a descriptor, 0 when none was passed (LISTEN_FDS=0 included), or -1 (with
// what was passed in `error`) when it is not one stream socket listening at `path`. Taken
// once, before the driver detaches, and kept as it is whatever the mode.
int take_passed_socket(const std::string& path, std::string& error);

// True when some process listens at `path` (a socket unit waiting for the first client, say):
// a socket file that only a driver gone before left behind is not listened on.
bool someone_listens_at(const std::string& path);

}  // namespace sbsim::service
