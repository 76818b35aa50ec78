// The player's only output: error messages, and only after the DEBUG option.
#pragma once

#include <string>

#include "music/player.h"

namespace music {

inline constexpr const char* m1002 = "Error M1002: Music file not found.";
inline constexpr const char* m1003 = "Error M1003: Music file couldn't be loaded.";
inline constexpr const char* m1004 = "Error M1004: SBSIM not installed for %s commands.";
inline constexpr const char* m1005 = "Error M1005: %s buffer not allocated.";
inline constexpr const char* m1006 = "Error M1006: Command not allowed for %s music.";
inline constexpr const char* m1007 = "Error M1007: Bad MIDI format specified.";
inline constexpr const char* m1008 = "Error M1008: Music process already active.";
inline constexpr const char* m1009 = "Error M1009: No music previously loaded.";
inline constexpr const char* m1010 = "Error M1010: Music process not active.";

// The message with "%s" as "MIDI" for a non-zero kind and "FM" for zero.
std::string error_text(const char* message, int kind);
// Writes error_text and a line end to the player's output when debug_on is set.
void report_error(const Player& p, const char* message, int kind = 0);

}  // namespace music
