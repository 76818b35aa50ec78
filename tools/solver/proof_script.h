// Turns per-frame port values into key script lines, as a player's fingers would make them:
// one key held at a time, released before the next is pressed.
#pragma once

#include <cstdint>
#include <string>

#include "tools/solver/level_search.h"

namespace zb::solver {

class ScriptWriter {
  public:
    // The port shows `p` from the frame that starts in `tick` on.
    void show(int64_t tick, Port p);
    const std::string& text() const { return text_; }
    void comment(const std::string& line) { text_ += "# " + line + "\n"; }
    // Takes over a line this writer wrote before, with the keys it holds.
    void append(const std::string& line);
    Port port() const { return port_; }

  private:
    void line(int64_t tick, const char* what, Port key);
    std::string text_;
    Port held_ = Port::Neutral;  // Neutral = no key held
    Port port_ = Port::Neutral;
};

}  // namespace zb::solver
