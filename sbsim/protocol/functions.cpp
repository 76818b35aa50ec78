/*
 * Translates the numbers callers pass in BX back into readable names. Each public lookup hands its
 * own constant table to one shared template, which scans it row by row.
 */
#include "sbsim/protocol/functions.h"

#include <cstddef>

namespace sbsim::protocol {

namespace {

template <class F>
struct Named {
    F function;
    const char* name;
};

// Taking the table by reference lets the compiler deduce its length, so new rows need no other
// change here. In the first table 0x0500 finds midi_load, while 0x0004 matches no row and gives
// nullptr.
template <class F, std::size_t n>
const char* name_in(const Named<F> (&table)[n], uint16_t bx) {
    for (const Named<F>& f : table) {
        if (number(f.function) == bx) return f.name;
    }
    return nullptr;
}

constexpr Named<Function> function_names[] = {
    {Function::music_available, "music_available"},
    {Function::driver_entry, "driver_entry"},
    {Function::music_status, "music_status"},
    {Function::music_buffer, "music_buffer"},
    {Function::fm_load, "fm_load"},
    {Function::fm_play, "fm_play"},
    {Function::fm_stop, "fm_stop"},
    {Function::fm_pause, "fm_pause"},
    {Function::fm_continue, "fm_continue"},
    {Function::fm_marker, "fm_marker"},
    {Function::midi_load, "midi_load"},
    {Function::midi_play, "midi_play"},
    {Function::midi_stop, "midi_stop"},
    {Function::midi_pause, "midi_pause"},
    {Function::midi_continue, "midi_continue"},
    {Function::midi_format, "midi_format"},
};

// Separate from the table above because the numbers overlap: 5 is transpose here but music_buffer
// there.
constexpr Named<EntryFunction> entry_function_names[] = {
    {EntryFunction::clock_divisor, "clock_divisor"},
    {EntryFunction::transpose, "transpose"},
    {EntryFunction::repeat, "repeat"},
};

}  // namespace

const char* function_name(uint16_t bx) {
    return name_in(function_names, bx);
}

const char* entry_function_name(uint16_t bx) {
    return name_in(entry_function_names, bx);
}

}  // namespace sbsim::protocol
