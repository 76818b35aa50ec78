#include "music/console_keys.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>

namespace music {

namespace {

// A wait asks the driver once a pause: ten times a second is soon enough for a marker.
constexpr int pause_ms = 100;
constexpr int sequence_gap_ms = 5;  // the bytes of one key's sequence come closer than this
constexpr int not_esc = 0;

termios saved_terminal;
bool terminal_changed = false;

// Ctrl+C during a wait leaves the terminal as it was found.
void restore_and_end(int signal) {
    if (terminal_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    // Raising the signal again under its default action ends the process as if it had never been
    // caught.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool byte_within(int ms) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    return poll(&in, 1, ms) > 0;
}

}  // namespace

ConsoleKeys::ConsoleKeys() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    saved_terminal = saved_;
    terminal_changed = true;
    std::signal(SIGINT, restore_and_end);
    std::signal(SIGTERM, restore_and_end);
    terminal_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

ConsoleKeys::~ConsoleKeys() {
    if (terminal_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    terminal_changed = false;
}

int ConsoleKeys::next_key() {
    // At end of input a poll of standard input would return at once, so an empty poll keeps the
    // caller's loop paced.
    if (ended_) {
        poll(nullptr, 0, pause_ms);
        return -1;
    }
    if (!byte_within(pause_ms)) return -1;
    unsigned char c = 0;
    if (read(STDIN_FILENO, &c, 1) != 1) {
        ended_ = true;
        return -1;
    }
    // An arrow key sends 27 and more bytes at once; they are read away and one neutral code is
    // returned. A lone Esc has no follower within the gap and comes back as 27.
    if (c == 27 && terminal_ && byte_within(sequence_gap_ms)) {
        unsigned char rest[16];
        while (byte_within(sequence_gap_ms) && read(STDIN_FILENO, rest, sizeof rest) > 0) {
        }
        return not_esc;
    }
    return c;
}

}  // namespace music
