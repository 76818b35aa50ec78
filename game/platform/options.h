// zabrik's command line. Wrong use is found before the game starts: one line on standard
// error naming the problem, exit status 2.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "game/platform/harness.h"
#include "game/platform/settings.h"
#include "game/platform/view_fit.h"

namespace zb {

struct Options {
    bool headless = false;
    bool verbose = false;
    bool aspect = true;  // stretch the picture to 4:3 as a PC monitor showed it
    bool fullscreen = false;
    int scale = 3;
    int width = 0, height = 0;  // a window size in pixels, which wins over scale; 0: none
    Scaling scaling = Scaling::Sharp;
    int display = 0;             // the display the window opens on, from 0
    std::string display_source;  // where it was asked for: "PATH:LINE", or "--display"
    std::optional<std::pair<int, int>> position;  // of the window's frame, remembered
    bool pause_when_unfocused = true;
    bool hide_idle_pointer = true;  // false for programs that use the mouse
    std::string window_title = "Zabrik";
    Controls controls = default_controls();
    std::optional<double> clock_start;  // default: 0 headless, the time of day in a window
    std::string trace_path;
    std::string data_dir;     // --data: searched for the data files after the current directory
    std::string levels_path;  // --levels: a level pack played instead of the installed levels
    HarnessSetup harness;     // keys, screenshots, tick limit, record
};

struct ParsedOptions {
    bool run = false;  // false: end at once with exit_status (help, version, wrong use)
    int exit_status = 0;
    Options options;
};

// Options over `base`: the defaults, or what the settings file holds.
ParsedOptions parse_options(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                            const Options& base = {});

}  // namespace zb
