// The page's music: the player's command lines and the driver in the page's own process, and
// the sound it renders, as plain functions the page's script calls. The same functions build
// natively, so that what the page renders can be set beside what this machine renders.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Starts the driver with sound at `rate` frames per second, MIDI music as well when
// `with_midi`; again, it starts afresh. 0 when it cannot start (the reason on standard error).
int zb_page_driver_start(int rate, int with_midi);
// Runs `music` with the command tail `tail`; what it printed (valid until the next call).
const char* zb_page_driver_music(const char* tail);
// Whether the command tail plays MIDI music (a PLAY or START of a file the player finds and
// takes for MIDI), which a driver started without it cannot play yet.
int zb_page_driver_wants_midi(const char* tail);
// Where MIDI music's soundfont must be before zb_page_driver_install_midi.
const char* zb_page_driver_soundfont(void);
// Installs MIDI music on that soundfont; 0 when it cannot (the reason on standard error).
int zb_page_driver_install_midi(void);
// The frames of one 10 ms step of sound.
int zb_page_driver_step_frames(void);
// The next `steps` steps of stereo sound, interleaved (valid until the next call).
const float* zb_page_driver_render(int steps);
// The music's volume, 0 to 100 per cent, as `sbsim volume` sets it; the driver's answer.
const char* zb_page_driver_volume(int percent);
// What `sbsim status` says.
const char* zb_page_driver_status(void);

#ifdef __cplusplus
}
#endif
