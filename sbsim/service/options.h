// The command line of `sbsim`: start | stop | status | --help, and the options of start.
#pragma once

#include <optional>
#include <string>

namespace sbsim::service {

enum class Command { start, stop, status, volume, help, version };

struct ServiceOptions {
    Command command = Command::status;
    bool foreground = false;
    bool options_given = false;   // start was given options, which a running driver cannot take
    std::string output = "auto";  // auto | sdl | null | wav:FILE
    std::string soundfont;        // empty: the engine's default
    std::string fm_emulator = "nuked";
    std::string log_file;       // empty: no log
    std::optional<int> volume;  // start: for this run; volume: the new one. Per cent.
    bool without_fm = false;
    bool without_midi = false;
    bool without_fm_buffer = false;
    bool without_midi_buffer = false;
};

// Nothing, with the reason in `error`, for a command line that is not understood.
std::optional<ServiceOptions> parse_command_line(int argc, char** argv, std::string& error);

extern const char* const usage_text;
extern const char* const help_text;  // after usage_text for --help: the options explained

}  // namespace sbsim::service
