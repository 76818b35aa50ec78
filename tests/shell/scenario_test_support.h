// Shared pieces of the headless scenario tests: key timing and output checks.
#pragma once

#include <string>
#include <vector>

#include "game_run.h"

namespace zbtest {

// Without keys the title runs its 140 frames in ticks 0 to 139; a key at this tick ends the
// wait after it and the menu's first frame starts in the same tick.
constexpr int kMenuTick = 150;
constexpr int kTitleFrames = 140;

inline const std::string kErrorText =
    " An error has occured! (Probably wrong setup, or missing file)";
inline const std::string kExitText = "  Exiting to DOS !";

// The text screen is the program's last output: these rows, nothing after them.
inline bool last_output_is(const std::string& out, const std::vector<std::string>& rows) {
    std::string expected;
    for (const auto& r : rows) expected += r + "\n";
    if (out.size() >= expected.size() &&
        out.compare(out.size() - expected.size(), expected.size(), expected) == 0)
        return out.size() == expected.size() || out[out.size() - expected.size() - 1] == '\n';
    return false;
}

inline std::vector<double> numbers(const std::vector<TraceObject>& frames,
                                   const std::string& field) {
    std::vector<double> v;
    for (const auto& f : frames) v.push_back(f.number(field));
    return v;
}

}  // namespace zbtest
