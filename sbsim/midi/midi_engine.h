// MIDI music: standard MIDI files played on a software synthesizer with a General MIDI
// soundfont.
#pragma once

#include <memory>
#include <string>

#include "sbsim/engine/music_engine.h"
#include "sbsim/midi/midi_formats.h"

namespace sbsim {

// The soundfont used when none is named: Debian's small General MIDI set.
inline constexpr const char* default_soundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class MidiEngine : public MusicEngine {
  public:
    // Selects the format for what plays now and for everything loaded later.
    virtual void set_midi_format(midi::MidiFormat format) = 0;
    virtual midi::MidiFormat midi_format() const = 0;
};

// Null, with the reason in `error`, when the synthesizer or the soundfont cannot be set up.
std::unique_ptr<MidiEngine> make_midi_engine(int output_rate, const std::string& soundfont,
                                             std::string& error);

}  // namespace sbsim
