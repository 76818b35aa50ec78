#include "music/report_error.h"

#include <unistd.h>

#include <cerrno>

namespace music {

std::string error_text(const char* message, int kind) {
    std::string text = message;
    if (const auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, kind != 0 ? "MIDI" : "FM");
    }
    return text;
}

void report_error(const Player& p, const char* message, int kind) {
    if (!p.debug_on) return;
    // Written at once, unbuffered: a WAIT may follow, and the message must not sit in a buffer.
    // What cannot be written (nobody reads the pipe any more) is dropped; the options go on.
    const std::string text = error_text(message, kind) + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace music
