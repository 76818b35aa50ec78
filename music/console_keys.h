// The console key check of WAIT: keys typed at a terminal are read one at a time without
// echo; from a pipe every byte is a key.
#pragma once

#include <termios.h>

namespace music {

class ConsoleKeys {
  public:
    ConsoleKeys();
    ConsoleKeys(const ConsoleKeys&) = delete;
    ConsoleKeys& operator=(const ConsoleKeys&) = delete;
    ~ConsoleKeys();

    // The key waiting at the console after at most a short pause (the pause paces the wait
    // loop); -1 when none came. A key that sends a sequence (an arrow, F1) comes as one key
    // other than Esc.
    int next_key();

  private:
    bool terminal_ = false;
    bool ended_ = false;  // standard input is at its end: no key will come
    termios saved_{};
};

}  // namespace music
