// PLAY and START: finding a music file, telling its kind, loading and starting it.
#pragma once

#include <string>

#include "music/player.h"

namespace music {

enum class MusicKind { fm, midi, other };

// Candidates: NAME.MID, NAME.CMF, NAME when the part after the last "\" has no dot; else the
// name alone. `name` becomes the first that opens: here, else (for a relative name) in the
// data folders.
bool find_music_file(std::string& name);
// By the first four bytes: "CTMF" FM, "MThd" MIDI, anything else (or fewer) other.
MusicKind music_file_kind(const std::string& name);

void start_music(Player& p, const std::string& value);
void restart_music(Player& p);

}  // namespace music
