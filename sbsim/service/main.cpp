// sbsim: the resident sound driver of the music player, as a per-user background service.
#include <cstdio>

#include "sbsim/service/control.h"
#include "sbsim/service/options.h"

#ifndef ZB_VERSION
// A string literal, because the version case joins it to "sbsim " at compile time; a build that
// defines the macro must supply a quoted string too.
#define ZB_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    using namespace sbsim::service;
    std::string error;
    const std::optional<ServiceOptions> options = parse_command_line(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "sbsim: %s\n%s", error.c_str(), usage_text);
        return 2;
    }
    switch (options->command) {
        case Command::start:
            return start_driver(*options);
        case Command::stop:
            return stop_driver();
        case Command::status:
            return show_status();
        case Command::volume:
            // The dereference relies on parse_command_line, which returns no options for the
            // volume command unless its number was valid.
            return set_volume(*options->volume);
        case Command::help:
            std::fputs(usage_text, stdout);
            std::fputs(help_text, stdout);
            return 0;
        case Command::version:
            std::puts("sbsim " ZB_VERSION);
            return 0;
    }
    return 2;
}
