// Small CMF files for the FM tests, written with the music compiler's writer.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/music/smf_writer.h"

namespace fixture {

using zb::music::CmfSong;
using zb::music::InstrumentRecord;
using zb::music::TimedMessage;

// A pure tone: a sine carrier with the modulator silent, full sustain, quick release.
inline constexpr InstrumentRecord sine_tone = {0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F,
                                               0x00, 0x00, 0x01, 0,    0,    0,    0,    0};
// A struck tone with a short decay to silence, so that every note has a clear onset.
inline constexpr InstrumentRecord plucked = {0x01, 0x01, 0x3F, 0x00, 0xF4, 0xF6, 0xFF, 0xFF,
                                             0x00, 0x00, 0x01, 0,    0,    0,    0,    0};

// The pure tone with an attack and a release that take time, as an organ's do: its onset and
// its notes' ends are no clicks, so a click in its sound is a command's.
inline constexpr InstrumentRecord organ_tone = {0x21, 0x21, 0x3F, 0x00, 0xA0, 0xA0, 0x05, 0x05,
                                                0x00, 0x00, 0x01, 0,    0,    0,    0,    0};

inline TimedMessage on(uint32_t tick, int channel, int key, int velocity = 127) {
    return {tick, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}};
}
inline TimedMessage off(uint32_t tick, int channel, int key) {
    return {tick, {uint8_t(0x80 | channel), uint8_t(key), 0}};
}
inline TimedMessage control(uint32_t tick, int channel, int number, int value) {
    return {tick, {uint8_t(0xB0 | channel), uint8_t(number), uint8_t(value)}};
}

// One held key for `ticks` ticks at 96 ticks per second.
inline std::vector<uint8_t> held_note(int key, uint32_t ticks, InstrumentRecord ins = sine_tone) {
    CmfSong song;
    song.instruments = {ins};
    song.messages = {{0, {0xC0, 0}}, on(0, 0, key), off(ticks, 0, key)};
    song.end_tick = ticks;
    return zb::music::write_cmf(song);
}

// `count` short notes, one every `every` ticks, at 96 ticks per second; marker n at note n.
inline std::vector<uint8_t> note_train(int count, uint32_t every, int key = 69) {
    CmfSong song;
    song.instruments = {plucked};
    song.messages = {{0, {0xC0, 0}}};
    for (int i = 0; i < count; ++i) {
        uint32_t t = uint32_t(i) * every;
        song.messages.push_back(control(t, 0, 0x66, i + 1));
        song.messages.push_back(on(t, 0, key));
        song.messages.push_back(off(t + every / 2, 0, key));
    }
    song.end_tick = uint32_t(count) * every;
    return zb::music::write_cmf(song);
}

}  // namespace fixture
