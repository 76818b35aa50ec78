#include "music/report_error.h"

#include <cstdio>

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
    std::fputs((error_text(message, kind) + "\n").c_str(), stdout);
    std::fflush(stdout);  // a WAIT may follow: the message must not sit in a pipe's buffer
}

}  // namespace music
