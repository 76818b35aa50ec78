#include "sbsim/protocol/functions.h"

namespace sbsim::protocol {

namespace {

struct FunctionName {
    Function function;
    const char* name;
};

constexpr FunctionName function_names[] = {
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

struct EntryFunctionName {
    EntryFunction function;
    const char* name;
};

constexpr EntryFunctionName entry_function_names[] = {
    {EntryFunction::clock_divisor, "clock_divisor"},
    {EntryFunction::transpose, "transpose"},
    {EntryFunction::repeat, "repeat"},
};

}  // namespace

const char* function_name(uint16_t bx) {
    for (const FunctionName& f : function_names) {
        if (number(f.function) == bx) return f.name;
    }
    return nullptr;
}

const char* entry_function_name(uint16_t bx) {
    for (const EntryFunctionName& f : entry_function_names) {
        if (number(f.function) == bx) return f.name;
    }
    return nullptr;
}

}  // namespace sbsim::protocol
