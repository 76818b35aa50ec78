// One run of the player: find the driver, then carry out the options in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "music/player.h"
#include "sbsim/protocol/transport.h"

namespace music {

using Command = void (*)(Player& p, const std::string& value);

struct OptionRow {
    const char* keyword;
    uint16_t allowed_for;  // music_status bits under which the command may run
    Command command;       // none: accepted and without effect
};

// The option a command-line argument names, with its value; nothing for an argument that is
// skipped (no "/" or an unknown keyword). Capitals are made here.
struct Option {
    const OptionRow* row;
    std::string value;
};
bool parse_option(const std::string& argument, Option& option);

// The command tail split at blanks only, as the command interpreter hands it over: a tab stays
// inside its argument, where read_number skips it. A NUL ends a word as a blank does.
std::vector<std::string> command_words(std::string_view tail);

// What a run's caller decides: where the messages go, and whether a WAIT can wait.
struct RunSetting {
    MessageOut out = write_standard_output;
    bool can_wait = true;
};

// Carries out the options in order. False when no driver answered (none there, or it went
// during the run): then nothing was played, and nothing was written.
bool run_options(const std::vector<std::string>& arguments, sbsim::protocol::Transport& driver,
                 const RunSetting& setting = {});

}  // namespace music
