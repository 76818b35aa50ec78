// The three commands of `sbsim`. Each returns the program's exit status.
#pragma once

#include "sbsim/service/options.h"

namespace sbsim::service {

// Installs the driver: in the background (returns once it listens) or, with --foreground,
// here until it is removed.
int start_driver(const ServiceOptions& options);
int stop_driver();
int show_status();
// Keeps `percent` in the settings and gives it to a running driver at once.
int set_volume(int percent);

}  // namespace sbsim::service
