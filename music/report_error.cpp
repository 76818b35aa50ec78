/*
 * Turns a message constant into a finished line; only the first "%s" is filled, and a text without
 * one passes through unchanged.
 */
#include "music/report_error.h"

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
    p.out(error_text(message, kind) + "\n");
}

}  // namespace music
