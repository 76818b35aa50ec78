/*
 * Writes a key line only when the port changes, and can pick up the held key again from lines
 * written earlier.
 */
#include "tools/solver/proof_script.h"

#include <sstream>

namespace zb::solver {

namespace {
const char* key_name(Port p) {
    switch (p) {
        case Port::Right:
            return "Right";
        case Port::Left:
            return "Left";
        case Port::Up:
            return "Up";
        case Port::Neutral:
            break;
    }
    return "";
}
}  // namespace

void ScriptWriter::line(int64_t tick, const char* what, Port key) {
    text_ += std::to_string(tick) + " " + what + " " + key_name(key) + "\n";
}

void ScriptWriter::append(const std::string& line) {
    text_ += line + "\n";
    if (line.empty() || line[0] == '#') return;
    std::istringstream in(line);
    int64_t tick;
    std::string what, key;
    in >> tick >> what >> key;
    Port p = key == "Right" ? Port::Right : key == "Left" ? Port::Left : Port::Up;
    // With one key held at a time, a line that is not a press leaves none held.
    held_ = what == "down" ? p : Port::Neutral;
    port_ = held_;
}

void ScriptWriter::show(int64_t tick, Port p) {
    if (p == port_) return;
    // The old key goes up before the new one goes down, both in the same tick.
    if (held_ != Port::Neutral) line(tick, "up", held_);
    held_ = Port::Neutral;
    if (p != Port::Neutral) {
        line(tick, "down", p);
        held_ = p;
    }
    port_ = p;
}

}  // namespace zb::solver
