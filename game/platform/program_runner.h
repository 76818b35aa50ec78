// Where run_command hands a command line on, once split into words: a process natively, the
// page's own players in a browser. Internal to game/platform.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/platform/platform.h"

namespace zb {

// Runs words[0] with the words as its arguments and returns what it printed; nullopt when
// there is no such program. A program that cannot be started fails.
std::optional<std::string> run_program(const std::vector<std::string>& words,
                                       const PlatformSetup& setup);

}  // namespace zb
