// The engines a driver's start options ask for, whatever carries its requests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sbsim/audio/mixer.h"
#include "sbsim/midi/midi_engine.h"

#include "sbsim/service/driver.h"
#include "sbsim/service/options.h"

namespace sbsim::service {

// The General MIDI sound font the system chose (Debian's alternative), then the one the
// package recommends.
inline const std::vector<std::string> system_soundfonts = {"/usr/share/sounds/sf2/default-GM.sf2",
                                                           default_soundfont};

// The first of `candidates` that is a file (a link to one counts), else the last, whose
// failure to load then says what is missing.
std::string chosen_soundfont(const std::vector<std::string>& candidates = system_soundfonts);

// The driver with the engines the options ask for, rendering at the mixer's rate and added to
// it; null, with the reason in `error`, when the options name an emulator or a soundfont that
// cannot be had.
std::unique_ptr<Driver> make_driver(const ServiceOptions& options, Mixer& mixer,
                                    std::string& error);

}  // namespace sbsim::service
