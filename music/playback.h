// The playback commands: each acts through the driver on the music it holds.
#pragma once

#include <string>

#include "music/player.h"

namespace music {

// What a WAIT says, whether or not DEBUG came first, where it cannot wait (Player::can_wait).
inline constexpr const char* wait_refused = "music: /WAIT is not available in the browser";

void stop_music(Player& p, const std::string& value);
void pause_music(Player& p, const std::string& value);
void continue_music(Player& p, const std::string& value);
void wait_for_marker(Player& p, const std::string& value);
void set_tempo(Player& p, const std::string& value);
void transpose_music(Player& p, const std::string& value);
void set_repeat(Player& p, const std::string& value);
void set_midi_format(Player& p, const std::string& value);

// The clock rate for a tempo percentage on a file of `ticks` per second, held to 48..240.
int tempo_rate(int percent, unsigned ticks);

}  // namespace music
