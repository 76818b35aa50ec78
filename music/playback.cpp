/*
 * Carries out the playback options by turning each value into calls on the sound driver through
 * p.sbsim. Stop, pause and continue go straight to the active kind, while tempo, transpose and
 * repeat first ask for an entry point and report m1004 when that is refused. The kind is chosen
 * from p.music_status, which only stop_music rereads here, so it must be current beforehand.
 */
#include "music/playback.h"

#include <algorithm>
#include <optional>

#include "music/console_keys.h"
#include "music/read_number.h"
#include "music/report_error.h"

namespace music {

namespace {

using sbsim::protocol::fm_functions;
using sbsim::protocol::KindFunctions;
using sbsim::protocol::midi_functions;

constexpr int min_rate = 48, max_rate = 240;
constexpr int esc = 27;

// The kind the entry point and the buffer are asked for: MIDI only when MIDI alone is active.
const KindFunctions& entry_kind(const Player& p) {
    // With both bits set this picks FM where active_kind picks MIDI; with neither set both pick
    // FM.
    return p.music_status == midi_bit ? midi_functions : fm_functions;
}

// The kind that STOP, PAUSE and CONTINUE go to: MIDI whenever MIDI music is active.
const KindFunctions& active_kind(const Player& p) {
    return (p.music_status & midi_bit) != 0 ? midi_functions : fm_functions;
}

// driver_entry: the driver number whose entry point answered, or nothing.
std::optional<uint16_t> obtain_driver_entry(Player& p) {
    const uint16_t driver = entry_kind(p).driver;
    if (p.sbsim.sbsim_call(Function::driver_entry, driver).carry) return std::nullopt;
    return driver;
}

// music_buffer: the buffer number whose address the driver gave.
uint16_t obtain_music_buffer(Player& p) {
    const uint16_t buffer = entry_kind(p).buffer;
    p.sbsim.sbsim_call(Function::music_buffer, buffer);
    return buffer;
}

}  // namespace

void stop_music(Player& p, const std::string&) {
    p.sbsim.sbsim_call(active_kind(p).stop, 0);
    read_music_status(p);
}

void pause_music(Player& p, const std::string&) {
    p.sbsim.sbsim_call(active_kind(p).pause, 0);
}

void continue_music(Player& p, const std::string&) {
    p.sbsim.sbsim_call(active_kind(p).resume, 0);
}

void wait_for_marker(Player& p, const std::string& value) {
    if ((p.music_status & fm_bit) == 0) {
        report_error(p, m1010);
        return;
    }
    if (!p.can_wait) {
        p.out(std::string(wait_refused) + "\n");
        return;
    }
    const auto n = static_cast<uint16_t>(read_number(value));
    // Created after the refusals above, so the terminal is changed only for a real wait; the
    // destructor restores it on either return.
    ConsoleKeys keys;
    for (;;) {
        // Marker 0 ends the wait whatever n is. The short pause in next_key keeps this loop from
        // spinning.
        const uint16_t marker = p.sbsim.sbsim_call(Function::fm_marker, 0).ax;
        if (marker == 0 || marker == n) return;
        if (keys.next_key() == esc) return;
    }
}

int tempo_rate(int percent, unsigned ticks) {
    // Widened before multiplying, so the product is not cut to 32 bits. 150 per cent of 100 ticks
    // gives 150; 20 per cent gives 20, raised to 48.
    const long long rate = static_cast<long long>(percent) * ticks / 100;
    return static_cast<int>(std::clamp<long long>(rate, min_rate, max_rate));
}

void set_tempo(Player& p, const std::string& value) {
    const auto entry = obtain_driver_entry(p);
    if (!entry) {
        report_error(p, m1004, 0);
        return;
    }
    const uint16_t buffer = obtain_music_buffer(p);
    const int percent = read_number(value);
    // Zero leaves the tempo as it is, without an error.
    if (percent == 0) return;
    const int rate =
        tempo_rate(percent, p.sbsim.buffer_word(buffer, sbsim::protocol::fm_clock_word_offset));
    // The lower limit of 48 in tempo_rate keeps this divisor from being zero.
    p.sbsim.entry_call(*entry, EntryFunction::clock_divisor,
                       static_cast<uint16_t>(sbsim::protocol::timer_clock_hz / rate));
}

void transpose_music(Player& p, const std::string& value) {
    const auto entry = obtain_driver_entry(p);
    if (!entry) {
        report_error(p, m1004, 0);
        return;
    }
    const int semitones = std::clamp<int>(read_number(value), -12, 12);
    // Negative steps travel as 16-bit two's complement: -12 is sent as 65524.
    p.sbsim.entry_call(*entry, EntryFunction::transpose, static_cast<uint16_t>(semitones));
}

void set_repeat(Player& p, const std::string& value) {
    const auto entry = obtain_driver_entry(p);
    if (!entry) {
        report_error(p, m1004, 0);
        return;
    }
    // The value is not clamped; -1, repeat until stopped, is sent as 65535.
    p.sbsim.entry_call(*entry, EntryFunction::repeat, static_cast<uint16_t>(read_number(value)));
}

void set_midi_format(Player& p, const std::string& value) {
    using sbsim::protocol::midi_format_names;
    for (int format = sbsim::protocol::midi_format_count - 1; format >= 0; --format) {
        // Three characters decide, in matching case, so "GEN" is enough for GENERAL; anything
        // shorter falls through to the error.
        if (value.size() >= 3 && value.compare(0, 3, midi_format_names[format], 3) == 0) {
            p.sbsim.sbsim_call(Function::midi_format, static_cast<uint16_t>(format));
            return;
        }
    }
    report_error(p, m1007);
}

}  // namespace music
