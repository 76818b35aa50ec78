// The driver's functions as its callers name them: the numbers a function request carries in
// BX, the functions of a driver's entry point, the bits of the availability and status answers
// and the numbers of the two drivers and their music buffers.
#pragma once

#include <cstdint>
#include <iterator>

namespace sbsim::protocol {

enum class Function : uint16_t {
    music_available = 0x0001,  // AX: the bits of the kinds that are installed
    driver_entry = 0x0002,     // AX: a driver number; DX:AX its entry point, carry when none
    music_status = 0x0003,     // AX: the bits of the kinds that play or are paused
    music_buffer = 0x0005,     // AX: a buffer number; DX:AX its address, CX 0 when none
    fm_load = 0x0100,          // AX: a LoadAnswer
    fm_play = 0x0101,
    fm_stop = 0x0102,
    fm_pause = 0x0103,
    fm_continue = 0x0104,
    fm_marker = 0x0105,  // AX: the current marker, 0 once nothing plays
    midi_load = 0x0500,
    midi_play = 0x0501,
    midi_stop = 0x0502,
    midi_pause = 0x0503,
    midi_continue = 0x0504,
    midi_format = 0x0506,  // AX: 0 general, 1 basic, 2 extended
};

enum class EntryFunction : uint16_t {
    clock_divisor = 4,  // AX: what the timer's input clock is divided by for the music clock
    transpose = 5,      // AX: semitones, as a signed word
    repeat = 15,        // AX: the repeat count; 0xFFFF repeats until stopped
};

// Answers of the load functions.
enum LoadAnswer : uint16_t {
    load_done = 0,
    load_kind_missing = 1,     // that kind of music is not installed
    load_no_file = 2,          // no readable regular file was handed over
    load_no_buffer = 3,        // its music buffer is not allocated
    load_too_large = 4,        // over the size limit of a music buffer
    load_not_music = 5,        // the engine does not play these bytes
    load_already_active = 27,  // that kind plays or is paused; nothing changed
};

// The answer of play, pause, continue and midi_format when they change nothing (nothing
// loaded, not playing, not paused, no such format); 0 when they acted.
constexpr uint16_t nothing_to_do = 1;

// Bits of the music_available and music_status answers; callers mask the answer with
// music_bits, the only bits the driver defines.
constexpr uint16_t fm_bit = 1;
constexpr uint16_t midi_bit = 16;
constexpr uint16_t music_bits = fm_bit | midi_bit;

// The MIDI formats midi_format selects, by number.
inline constexpr const char* midi_format_names[] = {"GENERAL", "BASIC", "EXTENDED"};
inline constexpr auto midi_format_count = static_cast<uint16_t>(std::size(midi_format_names));

// The PC timer's input clock in Hz, which EntryFunction::clock_divisor divides: the round
// figure the driver's divisors are defined with, not the chip's 1193182 that the game's clock
// counts (zb::kTimerInputHz). Music computes its divisors with this one, so both ends agree.
constexpr long timer_clock_hz = 1193180;

// The music clock a divisor gives; 0 is the timer's full count, 65536.
constexpr double divisor_clock_hz(uint16_t divisor) {
    return static_cast<double>(timer_clock_hz) / (divisor == 0 ? 65536.0 : divisor);
}
// Where an FM music buffer holds the loaded file's own clock in ticks per second.
constexpr uint16_t fm_clock_word_offset = 12;

// What a caller reaches of one kind of music.
struct KindFunctions {
    Function load, play, stop, pause, resume;
    uint16_t bit;     // in music_available and music_status
    uint16_t driver;  // for driver_entry
    uint16_t buffer;  // for music_buffer
};

constexpr KindFunctions fm_functions = {.load = Function::fm_load,
                                        .play = Function::fm_play,
                                        .stop = Function::fm_stop,
                                        .pause = Function::fm_pause,
                                        .resume = Function::fm_continue,
                                        .bit = fm_bit,
                                        .driver = 0,
                                        .buffer = 0};
constexpr KindFunctions midi_functions = {.load = Function::midi_load,
                                          .play = Function::midi_play,
                                          .stop = Function::midi_stop,
                                          .pause = Function::midi_pause,
                                          .resume = Function::midi_continue,
                                          .bit = midi_bit,
                                          .driver = 5,
                                          .buffer = 4};

constexpr uint16_t number(Function f) {
    return static_cast<uint16_t>(f);
}
constexpr uint16_t number(EntryFunction f) {
    return static_cast<uint16_t>(f);
}

constexpr bool is_load(uint16_t bx) {
    return bx == number(Function::fm_load) || bx == number(Function::midi_load);
}

// The names above, for reading logs: nullptr for a number that is none of them.
const char* function_name(uint16_t bx);
const char* entry_function_name(uint16_t bx);

}  // namespace sbsim::protocol
