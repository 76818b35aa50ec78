// Key scripts: the --keys format that replays keys and that --record writes.
//   TICK down KEY | TICK up KEY | TICK tap KEY     (tap = down at TICK, up at TICK + 1)
// '#' starts a comment; blank lines are allowed.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/platform/keyboard.h"
#include "game/platform/timing.h"

namespace zb {

// The last tick a script may name: a day of clock steps. A later one would only keep the
// game waiting, and one near the end of int64_t overflows the release of a tap.
constexpr int64_t kLastScriptTick = int64_t(kSecondsPerDay * kStepsPerSecond);

struct KeyEvent {
    int64_t tick;
    bool down;  // false = up
    const KeyInfo* key;
};

// Events in order of tick (file order within a tick). On a bad line returns false and sets
// `error` to "LINE: what is wrong".
bool parse_key_script(std::string_view text, std::vector<KeyEvent>& events, std::string& error);
bool load_key_script(const std::string& path, std::vector<KeyEvent>& events, std::string& error);

// Writes the keys of a session in the same format, as they happen.
class KeyRecorder {
  public:
    bool open(const std::string& path);
    bool is_open() const { return out_.is_open(); }
    void note(int64_t tick, bool down, const KeyInfo& key);
    void close();

  private:
    std::ofstream out_;
};

}  // namespace zb
