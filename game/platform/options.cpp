/*
 * Turns the command line into a ParsedOptions. Parsing starts from a copy of the base options and
 * goes through the arguments from left to right, so a later option overrides an earlier one, while
 * screenshots add up. Numbers must fill their whole text, and files named for reading or writing
 * are tried at once, so mistakes show before the game starts. The first mistake ends the parsing
 * with a message and exit status 2; run becomes true only after the last argument has passed.
 */
#include "game/platform/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include "common/regular_file.h"
#include "game/platform/timing.h"

#ifndef ZB_VERSION
#define ZB_VERSION "unknown"
#endif

namespace zb {
namespace {

// A raw string, printed exactly as it stands, line breaks included. The ranges, defaults and exit
// statuses it names are plain text, so a change to the parser or to the headless stop rules has to
// be repeated here by hand.
constexpr const char* kHelp = R"(Usage: zabrik [OPTION]...
Play Zabrik, a platform game: collect every boot, then walk into the exit.

Options:
Data and settings:
      --data DIR             look for the data files in DIR too
  The data files (zbla.pix, pal.stp, levels.zb, the music) are looked for in the
  current directory, then in the --data folder, then in ../share/zabrik beside the
  program, then in the folder the game was installed to. The settings are in
  setup.zb: the current directory's, else $XDG_CONFIG_HOME/zabrik/setup.zb
  (~/.config/zabrik/setup.zb), made from the installed default the first time.

Window:
      --fullscreen           start in fullscreen (Alt+Enter switches)
      --windowed             start in a window
      --scale N              window size in multiples of 320 x 240 at 4:3, of 320 x 200
                             with --no-aspect (default 3)
      --no-aspect            square pixels instead of the 4:3 picture of a PC monitor
      --aspect               the 4:3 picture (default)
      --scaling MODE         sharp: as large as the window allows, every pixel the same
                             size, smoothed only where pixels meet (default);
                             integer: every pixel the same whole number of screen pixels,
                             black bars around; at 4:3 pixels of 5 x 6 where they fit, else
                             the shape nearest 4:3 and never farther than square pixels;
                             nearest: the largest whole multiple of 320 x 240 (320 x 200
                             with --no-aspect) that fits, unsmoothed: at 4:3 some rows are
                             a screen pixel taller than others
      --display N            open on display N (0 is the first)
  In the window, F12 saves a screenshot in the pictures folder (XDG_PICTURES_DIR in
  user-dirs.dirs), else in $XDG_DATA_HOME/zabrik/screenshots; its path is printed.
  The window, more keys for the game's keys and gamepad buttons are set in
  $XDG_CONFIG_HOME/zabrik/zabrik.toml (~/.config/zabrik/); an option wins over it for
  one run, and what you change in the window is written back at the end.

Levels:
      --levels FILE          play the level pack FILE (made by zabrik-edit)
                             instead of the installed levels

Tests and tools:
      --headless             no window; a virtual clock that moves only while the game waits
      --keys FILE            play the keys of FILE (lines: TICK down|up|tap KEY)
      --record FILE          write the keys pressed to FILE, in the --keys format
      --ticks N              stop when the clock reaches step N (exit status 124)
      --trace FILE           write one JSON object per frame to FILE
      --screenshot TICK:FILE.png
                             write the screen at clock step TICK (end:FILE.png: at the end);
                             may be given more than once
      --clock-start SECONDS  time of day at the start (default 0 with --headless)
      --verbose              say on standard error why a run failed

      --help                 show this help and exit
      --version              show the version and exit

The clock steps 18.2 times a second. Exit status: 0; 124 when --ticks stopped the run
or, without --ticks, the game waited for a key after the last key of --keys, or played
on for a minute of its clock after it; 2 for wrong use of these options.
)";

template <typename Number>
bool to_number(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Both tests are needed: from_chars reports success for "12x" and just stops at the 'x', while
    // a number too large for the type sets ec. In the first case value has already been changed,
    // so callers must not use it after false.
    return ec == std::errc{} && ptr == end && !text.empty();
}

// Decimal notation as from_chars reads it (no blanks, no '+', no hexadecimal), through strtod:
// the page's library has no from_chars for floating point.
bool to_number(std::string_view text, double& value) {
    // This overload checks the form by hand, then lets strtod convert. Digits counts those before
    // and after the point together, so "5.", ".5" and "-0.5" pass, but "." and "-" do not.
    std::size_t i = text.starts_with('-') ? 1 : 0, digits = 0;
    auto skip_digits = [&] {
        std::size_t n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++n;
        return n;
    };
    digits += skip_digits();
    if (i < text.size() && text[i] == '.') ++i, digits += skip_digits();
    if (digits > 0 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent needs a digit of its own: "1e" and "1e+" are refused, "1e3" and "1e-3"
        // accepted.
        if (skip_digits() == 0) return false;
    }
    // Leftover text fails here, and so do words such as "inf", "nan" and "0x10", which strtod
    // alone would accept.
    if (digits == 0 || i != text.size()) return false;
    // A string_view need not end in a zero byte, which strtod relies on, hence the copy.
    const std::string copy(text);
    // A well-formed but huge number such as "1e999" becomes infinity and still returns true, so
    // the caller has to check the range.
    value = std::strtod(copy.c_str(), nullptr);
    return true;
}

}  // namespace

ParsedOptions parse_options(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                            const Options& base) {
    ParsedOptions parsed;
    parsed.options = base;
    Options& o = parsed.options;
    // Returns a copy of parsed, so each caller can report and leave in one statement. The options
    // read before the mistake are still in it; run and exit_status tell that they are not to be
    // used.
    auto wrong = [&](const std::string& problem) {
        err << "zabrik: " << problem << " (see zabrik --help)\n";
        parsed.run = false;
        parsed.exit_status = 2;
        return parsed;
    };
    std::string refusal;
    // On failure the reason is left in refusal, which the caller passes to wrong(). Testing the
    // place now spares a long run whose output could not be written at its end.
    auto writable = [&](const std::string& path) {
        std::string why;
        if (files::is_writable_place(path, why)) return true;
        refusal = "cannot write " + path + ": " + why;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg, value;
        bool has_value = false;
        // Splits at the first '=' only, so "--data=a=b" gives the name "--data" and the value
        // "a=b". Arguments with a single dash are not split.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        // Uses the text after '=' if there was one, even if empty, else the next argument, moving
        // i past it so the loop does not see it as an option. That argument is taken whatever it
        // looks like: in "--keys --headless" the file is named "--headless". Call it once per
        // option, since a second call may consume another argument.
        auto take_value = [&]() -> bool {
            if (has_value) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        // Sets the target in either case; the result is false for a form like "--headless=1",
        // which the check at the end of the loop then refuses.
        auto flag = [&](bool& target, bool setting) {
            target = setting;
            return !has_value;
        };
        bool ok = true;
        // Leaves at once, without reading the remaining arguments and without setting run.
        // Mistakes in earlier arguments have already been reported by then. With a value attached,
        // "--help=x" falls through to the unknown options.
        if (name == "--help" && !has_value) {
            out << kHelp;
            return parsed;
        } else if (name == "--version" && !has_value) {
            out << "zabrik " << ZB_VERSION << '\n';
            return parsed;
        } else if (name == "--headless") {
            ok = flag(o.headless, true);
        } else if (name == "--verbose") {
            ok = flag(o.verbose, true);
        } else if (name == "--aspect") {
            ok = flag(o.aspect, true);
        } else if (name == "--no-aspect") {
            ok = flag(o.aspect, false);
        } else if (name == "--fullscreen") {
            ok = flag(o.fullscreen, true);
        } else if (name == "--windowed") {
            ok = flag(o.fullscreen, false);
        } else if (name == "--scaling") {
            if (!take_value()) return wrong("--scaling needs sharp, integer or nearest");
            const auto scaling = scaling_named(value);
            if (!scaling)
                return wrong("--scaling wants sharp, integer or nearest, not '" +
                             std::string(value) + "'");
            o.scaling = *scaling;
        } else if (name == "--display") {
            if (!take_value()) return wrong("--display needs a number");
            if (!to_number(value, o.display) || o.display < 0)
                return wrong("--display wants a display number from 0, not '" + std::string(value) +
                             "'");
            o.display_source = "--display";
        } else if (name == "--scale") {
            if (!take_value()) return wrong("--scale needs a number");
            if (!to_number(value, o.scale) || o.scale < 1 || o.scale > 16)
                return wrong("--scale wants a whole number from 1 to 16, not '" +
                             std::string(value) + "'");
            // Drops a width and height taken over from base, so that no explicit size stands
            // beside the scale asked for here.
            o.width = o.height = 0;
        } else if (name == "--keys") {
            if (!take_value()) return wrong("--keys needs a file");
            std::string error;
            // The script is read and checked now, so a bad line counts as wrong use of the
            // options, not as a failure during play.
            if (!load_key_script(std::string(value), o.harness.keys, error)) return wrong(error);
            // Set whether or not --ticks is given, so the order of the two options does not
            // matter: the headless device looks at this flag only when there is no tick limit.
            o.harness.end_play_after_script = true;
        } else if (name == "--levels") {
            if (!take_value()) return wrong("--levels needs a file");
            o.levels_path = value;
            std::string error;
            // Opened only to find out whether it can be read; the options keep just the path, and
            // the contents are not checked here.
            const files::OwnedFd pack(files::open_regular_file(o.levels_path, error));
            if (!pack) return wrong("cannot read level pack " + o.levels_path + ": " + error);
        } else if (name == "--record") {
            if (!take_value()) return wrong("--record needs a file");
            o.harness.record_path = value;
            if (!writable(o.harness.record_path)) return wrong(refusal);
        } else if (name == "--data") {
            // An empty value, as in "--data=", is refused with the same message as a missing one.
            if (!take_value() || value.empty()) return wrong("--data needs a folder");
            o.data_dir = value;
        } else if (name == "--trace") {
            if (!take_value()) return wrong("--trace needs a file");
            o.trace_path = value;
            if (!writable(o.trace_path)) return wrong(refusal);
        } else if (name == "--ticks") {
            int64_t n = 0;
            if (!take_value()) return wrong("--ticks needs a number");
            if (!to_number(value, n) || n < 0)
                return wrong("--ticks wants a whole number of clock steps, not '" +
                             std::string(value) + "'");
            // The limit is an optional, so 0 is a real limit, reached at the first wait, and
            // differs from no limit at all.
            o.harness.tick_limit = n;
        } else if (name == "--screenshot") {
            if (!take_value()) return wrong("--screenshot needs TICK:FILE.png");
            // The first colon separates the parts, so the file name may hold more of them:
            // "end:a:b.png" writes to "a:b.png".
            const auto colon = value.find(':');
            if (colon == std::string_view::npos || colon + 1 == value.size())
                return wrong("--screenshot wants TICK:FILE.png, not '" + std::string(value) + "'");
            // Starts as -1, the mark for the end of the run, and "end" simply leaves it so. A
            // typed "-1" is refused below, as is an empty step in ":a.png".
            ScreenshotRequest shot{-1, std::string(value.substr(colon + 1))};
            const std::string_view when = value.substr(0, colon);
            if (when != "end" && (!to_number(when, shot.tick) || shot.tick < 0))
                return wrong("--screenshot wants a clock step or 'end', not '" + std::string(when) +
                             "'");
            if (!writable(shot.path)) return wrong(refusal);
            o.harness.screenshots.push_back(shot);
        } else if (name == "--clock-start") {
            double seconds = 0;
            if (!take_value()) return wrong("--clock-start needs a number of seconds");
            // Written as a negated range so that anything outside it fails, infinity from an
            // overflowing number included. 0 is allowed; a full day is not, since the time would
            // be the next midnight.
            if (!to_number(value, seconds) || !(seconds >= 0 && seconds < kSecondsPerDay))
                return wrong("--clock-start wants seconds since midnight, not '" +
                             std::string(value) + "'");
            // Left unset without the option, which lets make_device tell "not given" from 0 and
            // choose its own default for a headless run.
            o.clock_start = seconds;
        } else if (arg.starts_with("-")) {
            return wrong("unknown option '" + std::string(arg) + "'");
        } else {
            return wrong("unexpected argument '" + std::string(arg) + "'");
        }
        // Only the options without a value can clear ok; those with one report their own mistakes
        // above.
        if (!ok) return wrong("option " + std::string(name) + " takes no value");
    }
    parsed.run = true;
    return parsed;
}

}  // namespace zb
