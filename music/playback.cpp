#include "music/playback.h"

#include <algorithm>
#include <optional>

#include "music/console_keys.h"
#include "music/read_number.h"
#include "music/report_error.h"

namespace music {

namespace {

constexpr long timer_clock = 1193180;  // the PC timer's input clock in Hz
constexpr int min_rate = 48, max_rate = 240;
constexpr uint16_t clock_word_offset = 12;  // ticks per second in a CMF header
constexpr int esc = 27;

// Entry-point functions.
constexpr uint16_t entry_clock_divisor = 4;
constexpr uint16_t entry_transpose = 5;
constexpr uint16_t entry_repeat = 15;

bool only_midi(const Player& p) {
    return p.music_status == midi_bit;
}

// Driver function of the active kind: MIDI's when MIDI music is active, else FM's.
uint16_t kind_function(const Player& p, uint16_t fm_function) {
    return (p.music_status & midi_bit) != 0 ? static_cast<uint16_t>(fm_function + 0x0400)
                                            : fm_function;
}

// driver_entry: the driver number whose entry point answered, or nothing.
std::optional<uint16_t> obtain_driver_entry(Player& p) {
    const uint16_t driver = only_midi(p) ? 5 : 0;
    if (p.sbsim.sbsim_call(0x0002, driver).carry) return std::nullopt;
    return driver;
}

// music_buffer: the buffer number whose address the driver gave.
uint16_t obtain_music_buffer(Player& p) {
    const uint16_t buffer = only_midi(p) ? 4 : 0;
    p.sbsim.sbsim_call(0x0005, buffer);
    return buffer;
}

}  // namespace

void stop_music(Player& p, const std::string&) {
    p.sbsim.sbsim_call(kind_function(p, 0x0102), 0);
    read_music_status(p);
}

void pause_music(Player& p, const std::string&) {
    p.sbsim.sbsim_call(kind_function(p, 0x0103), 0);
}

void continue_music(Player& p, const std::string&) {
    p.sbsim.sbsim_call(kind_function(p, 0x0104), 0);
}

void wait_for_marker(Player& p, const std::string& value) {
    if ((p.music_status & fm_bit) == 0) {
        report_error(p, m1010);
        return;
    }
    const auto n = static_cast<uint16_t>(read_number(value));
    ConsoleKeys keys;
    for (;;) {
        const uint16_t marker = p.sbsim.sbsim_call(0x0105, 0).ax;
        if (marker == 0 || marker == n) return;
        if (keys.next_key() == esc) return;
    }
}

int tempo_rate(int percent, unsigned ticks) {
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
    if (percent == 0) return;
    const int rate = tempo_rate(percent, p.sbsim.buffer_word(buffer, clock_word_offset));
    p.sbsim.entry_call(*entry, entry_clock_divisor, static_cast<uint16_t>(timer_clock / rate));
}

void transpose_music(Player& p, const std::string& value) {
    const auto entry = obtain_driver_entry(p);
    if (!entry) {
        report_error(p, m1004, 0);
        return;
    }
    const int semitones = std::clamp<int>(read_number(value), -12, 12);
    p.sbsim.entry_call(*entry, entry_transpose, static_cast<uint16_t>(semitones));
}

void set_repeat(Player& p, const std::string& value) {
    const auto entry = obtain_driver_entry(p);
    if (!entry) {
        report_error(p, m1004, 0);
        return;
    }
    p.sbsim.entry_call(*entry, entry_repeat, static_cast<uint16_t>(read_number(value)));
}

void set_midi_format(Player& p, const std::string& value) {
    static const char* const format_names[] = {"GENERAL", "BASIC", "EXTENDED"};
    for (int format = 2; format >= 0; --format) {
        if (value.size() >= 3 && value.compare(0, 3, format_names[format], 3) == 0) {
            p.sbsim.sbsim_call(0x0506, static_cast<uint16_t>(format));
            return;
        }
    }
    report_error(p, m1007);
}

}  // namespace music
