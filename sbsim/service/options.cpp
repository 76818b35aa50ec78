/*
 * Turns the command line into `ServiceOptions` in one pass: the first argument picks the command,
 * `volume` reads its one number and returns, and further arguments are accepted only for `start`.
 * Tables of names and member pointers say which field an option sets, so another text option or
 * `--without` part is added as a row there. The first mistake ends parsing with nothing returned
 * and its reason in `error`.
 */
#include "sbsim/service/options.h"

#include <charconv>
#include <string_view>

namespace sbsim::service {

const char* const usage_text =
    "Usage: sbsim start [OPTION]...\n"
    "  or:  sbsim stop\n"
    "  or:  sbsim status\n"
    "  or:  sbsim volume PERCENT\n"
    "  or:  sbsim --help | --version\n"
    "start installs the sound driver for this user (in the background unless --foreground),\n"
    "stop removes it, status says whether it is installed and what it plays; volume sets\n"
    "the music's volume (0 to 100) at once and keeps it for the next start.\n";

// Written by hand, apart from the tables the parser uses: a new option needs its text here as
// well.
const char* const help_text =
    "\n"
    "Options:\n"
    "Of start:\n"
    "  --foreground          run in the terminal instead of the background\n"
    "  --output WHERE        auto: the sound device, or silence with correct timing where\n"
    "                        there is none (default); sdl; null; wav:FILE to record\n"
    "  --soundfont FILE      the General MIDI sound font for MIDI music (default: the\n"
    "                        system's, /usr/share/sounds/sf2/default-GM.sf2, else\n"
    "                        TimGM6mb.sf2 beside it; without one MIDI is off)\n"
    "  --fm-emulator KIND    nuked: the accurate FM chip emulator (default); fast\n"
    "  --without PART        act as if fm, midi, fm-buffer or midi-buffer were missing;\n"
    "                        may be given more than once\n"
    "  --log FILE            write one JSON object per request served to FILE\n"
    "  --volume PERCENT      the music's volume for this run, 0 to 100 (else the one kept in\n"
    "                        $XDG_CONFIG_HOME/sbsim/sbsim.toml, else 100)\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "The driver listens on $XDG_RUNTIME_DIR/sbsim/socket (else /tmp/sbsim-UID/socket)\n"
    "and answers only its own user. Under systemd, sbsim.socket starts it on demand:\n"
    "systemctl --user enable --now sbsim.socket\n"
    "A start while a driver runs, or beside sbsim.socket, cannot apply its options: it\n"
    "says so and exits with status 1. volume changes a running driver even when the\n"
    "settings file cannot keep it, and then exits with status 1.\n";

namespace {

// Several names may map to one command, as `--help`, `-h` and `help` do; names are compared whole,
// so `stat` is unknown.
struct CommandName {
    std::string_view name;
    Command command;
};
constexpr CommandName commands[] = {{"start", Command::start},   {"stop", Command::stop},
                                    {"status", Command::status}, {"volume", Command::volume},
                                    {"--help", Command::help},   {"-h", Command::help},
                                    {"help", Command::help},     {"--version", Command::version}};

// A part that `--without` can name, with the flag it sets. The flags are independent: `fm` leaves
// `without_fm_buffer` as it was.
struct Missing {
    std::string_view name;
    bool ServiceOptions::*flag;
};
constexpr Missing missing_parts[] = {
    {"fm", &ServiceOptions::without_fm},
    {"midi", &ServiceOptions::without_midi},
    {"fm-buffer", &ServiceOptions::without_fm_buffer},
    {"midi-buffer", &ServiceOptions::without_midi_buffer},
};

// An option whose text is stored without a look at its meaning; a bad emulator name, for one, is
// reported only when the driver is made.
struct ValueOption {
    std::string_view name;
    std::string ServiceOptions::*value;
};
constexpr ValueOption value_options[] = {
    {"--output", &ServiceOptions::output},
    {"--soundfont", &ServiceOptions::soundfont},
    {"--fm-emulator", &ServiceOptions::fm_emulator},
    {"--log", &ServiceOptions::log_file},
};

// False for a name outside the table, the empty one included, with the options left untouched.
bool set_without(ServiceOptions& o, std::string_view what) {
    for (const Missing& m : missing_parts) {
        if (m.name == what) {
            o.*m.flag = true;
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<ServiceOptions> parse_command_line(int argc, char** argv, std::string& error) {
    ServiceOptions o;
    if (argc < 2) {
        error = "a command is needed";
        return std::nullopt;
    }
    const std::string_view command = argv[1];
    bool known = false;
    for (const CommandName& c : commands) {
        if (c.name == command) {
            o.command = c.command;
            known = true;
        }
    }
    if (!known) {
        error = "unknown command \"" + std::string(command) + "\"";
        return std::nullopt;
    }
    // A volume in per cent, 0 to 100.
    auto percent = [&error](std::string_view text) -> std::optional<int> {
        int value = -1;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be the number: `50%` stops at the `%`, `-5` parses but is out of
        // range, and a number too big for an int sets `ec`. An empty text, from a missing value,
        // fails as well.
        if (ec == std::errc{} && end == text.data() + text.size() && value >= 0 && value <= 100)
            return value;
        error = "the volume is a whole number from 0 to 100, not \"" + std::string(text) + "\"";
        return std::nullopt;
    };
    // Handled before the loop below, which would refuse the number as an option.
    if (o.command == Command::volume) {
        if (argc != 3) {
            error = "volume takes one number, from 0 to 100";
            return std::nullopt;
        }
        o.volume = percent(argv[2]);
        if (!o.volume) return std::nullopt;
        return o;
    }
    // `start` alone has an argc of 2 and gives false; `start --foreground` has 3 and gives true.
    o.options_given = o.command == Command::start && argc > 2;
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (o.command != Command::start) {
            error = std::string(command) + " takes no options";
            return std::nullopt;
        }
        // Matched whole, since it takes no value: `--foreground=yes` goes on to the tables,
        // matches nothing and is refused.
        if (arg == "--foreground") {
            o.foreground = true;
            continue;
        }
        // "--name value" or "--name=value"
        std::string_view name = arg, value;
        bool has_value = false;
        // Split at the first `=` only, so `--output=wav:a=b.wav` gives the value `wav:a=b.wav`.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        } else if (i + 1 < argc) {
            // Only looked at here; the index moves past it at the end of the loop, once an option
            // has taken it. For the last argument the value stays empty.
            value = argv[i + 1];
        }
        bool taken = false;
        if (name == "--volume") {
            o.volume = percent(value);
            if (!o.volume) return std::nullopt;
            taken = true;
        }
        if (name == "--without") {
            taken = set_without(o, value);
            if (!taken) error = "--without takes fm, midi, fm-buffer or midi-buffer";
        }
        for (const ValueOption& v : value_options) {
            // An empty value is not taken, so `--log=` and a `--log` at the end are both refused
            // as incomplete. A repeated option keeps its last value.
            if (v.name == name && !value.empty()) {
                o.*v.value = std::string(value);
                taken = true;
            }
        }
        if (!taken) {
            // A message set by `--without` above is more exact and stays.
            if (error.empty()) error = "unknown or incomplete option \"" + std::string(arg) + "\"";
            return std::nullopt;
        }
        // Steps over a value given as its own argument: in `start --log f --volume 50`, i goes
        // from 2 to 3 here and the loop makes it 4, at `--volume`. `--log=f` needs no such step.
        if (!has_value) ++i;
    }
    return o;
}

}  // namespace sbsim::service
