// The three MIDI formats of the driver: which channels of a file sound, and where its drums are.
// "GENERAL" plays all sixteen channels with drums on channel 10; "BASIC" only the base-level
// channels 13 to 16 with drums on 16; "EXTENDED" only channels 1 to 10 with drums on 10.
#pragma once

#include <cstdint>

namespace sbsim::midi {

enum class MidiFormat : uint8_t { general = 0, basic = 1, extended = 2 };

// The synthesizer's channel 10 (index 9) is its drum kit.
inline constexpr int synth_drum_channel = 9;
inline constexpr int no_channel = -1;

// The synthesizer channel (0-15) that plays the file's channel `channel` (0-15) in `format`,
// or no_channel when the format leaves that channel silent.
constexpr int synth_channel(MidiFormat format, int channel) {
    switch (format) {
        case MidiFormat::general:
            return channel;
        case MidiFormat::basic:
            if (channel < 12) return no_channel;
            return channel == 15 ? synth_drum_channel : channel;
        case MidiFormat::extended:
            return channel <= 9 ? channel : no_channel;
    }
    return no_channel;
}

}  // namespace sbsim::midi
