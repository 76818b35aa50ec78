// The engines a driver's start options ask for, whatever carries its requests.
#pragma once

#include <memory>
#include <string>

#include "sbsim/audio/mixer.h"

#include "sbsim/service/driver.h"
#include "sbsim/service/options.h"

namespace sbsim::service {

// The driver with the engines the options ask for, rendering at the mixer's rate and added to
// it; null, with the reason in `error`, when the options name an emulator or a soundfont that
// cannot be had.
std::unique_ptr<Driver> make_driver(const ServiceOptions& options, Mixer& mixer,
                                    std::string& error);

}  // namespace sbsim::service
