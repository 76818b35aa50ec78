/*
 * Carries out the Platform's calls on one PlatformState, which holds the screens, palette, text
 * cursor, random state and open files. Keys and time come from the Device: key and port reads let
 * it deliver input first, and the waits sleep in it between two looks. A method that alters the
 * picture ends with changed(), since a window may skip drawing while the picture version stands
 * still.
 */
#include "game/platform/platform.h"

#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

#include "game/numeric.h"
#include "game/platform/device.h"
#include "game/platform/failure.h"
#include "game/platform/platform_state.h"
#include "game/platform/timing.h"
#include "game/platform/trace_json.h"

namespace zb {

// The device is kept by reference and must outlive the Platform. attach() comes last because a
// device may use the Platform there at once.
Platform::Platform(Device& device, PlatformSetup setup)
    : state_(std::make_unique<PlatformState>(device, std::move(setup))) {
    state_->text_chars.fill(' ');
    state_->text_attributes.fill(0x07);
    device.attach(*this);
}

// Defined here, where PlatformState is a complete type; the header only declares it, and
// unique_ptr could not delete it there.
Platform::~Platform() = default;

// ---- modes and palette ----

void Platform::set_graphics_mode() {
    PlatformState& s = *state_;
    s.text_mode = false;
    s.screen.fill(0);
    // Only colour 0 is reset; the other 255 entries keep what they held.
    s.palette[0] = 0;
    s.foreground = 15;
    s.background = 0;
    s.cursor_row = s.cursor_column = 1;
    s.changed();
}

void Platform::set_text_mode() {
    PlatformState& s = *state_;
    s.text_mode = true;
    s.text_chars.fill(' ');
    s.text_attributes.fill(0x07);
    s.foreground = 7;
    s.background = 0;
    s.cursor_row = s.cursor_column = 1;
    s.changed();
}

void Platform::clear_screen() {
    PlatformState& s = *state_;
    if (s.text_mode) {
        s.text_chars.fill(' ');
        // The background fills the high four bits and the foreground the low: 14 on 1 gives 0x1E.
        s.text_attributes.fill(uint8_t((s.background << 4) | s.foreground));
    } else {
        s.screen.fill(0);
    }
    s.cursor_row = s.cursor_column = 1;
    s.changed();
}

void Platform::set_palette(float index, float value) {
    // Written as negated ranges so that NaN fails too. Rounding can still leave the range, as
    // 255.5 becomes 256, so the whole numbers are checked again below.
    if (!(index > -1 && index < 256) || !(value >= -1.5f && value < 16777216.0f))
        fail("set_palette: " + std::to_string(index) + ", " + std::to_string(value));
    const long i = to_whole(index);
    if (i < 0 || i > 255) fail("set_palette: index " + std::to_string(i) + " out of range");
    const long v = to_whole(value);
    if (v == -1) return;
    // The mask finds a level above 63 that the upper limit lets through: 0x3F0040 is small enough,
    // but its low byte is 64.
    if (v < 0 || v > 0x3F3F3F || (v & 0xC0C0C0) != 0)
        fail("set_palette: value " + std::to_string(v) + " is no colour");
    state_->palette[i] = uint32_t(v);
    state_->changed();
}

// ---- keyboard ----

std::string Platform::poll_key() {
    state_->device.poll_input(*this);
    auto key = state_->keyboard.take();
    if (!key) return {};
    if (key->character != 0) return std::string(1, key->character);
    // Braces make a string of two characters, the first a NUL, so callers must go by its length.
    return std::string{'\0', char(key->make_code)};
}

int Platform::read_scan_code() {
    state_->device.poll_input(*this);
    return state_->keyboard.port();
}

// ---- clock ----

float Platform::timer_seconds() {
    return float(time_of_day(state_->device.day_start(), state_->device.clock_step()));
}

void Platform::wait_since(float t0, float seconds) {
    for (;;) {
        float elapsed = timer_seconds() - t0;
        // From t0 = 86399.5 to a clock of 0.25 the difference is -86399.25, which becomes 0.75.
        // Elapsed time starts over after a day, so a wait must be shorter than that.
        if (elapsed < 0) elapsed += float(kSecondsPerDay);  // the clock passed midnight
        if (elapsed >= seconds) return;
        state_->device.wait(*this, WaitKind::Clock);
    }
}

std::string Platform::wait_for_key() {
    for (;;) {
        std::string key = poll_key();
        if (!key.empty()) return key;
        state_->device.wait(*this, WaitKind::Key);
    }
}

// ---- random numbers ----

void Platform::seed_random(float x) {
    const double wide = x;
    uint64_t bits;
    std::memcpy(&bits, &wide, sizeof bits);  // std::bit_cast, which the page's library lacks
    const uint32_t upper = uint32_t(bits >> 32);
    const uint32_t folded = (upper >> 16) ^ (upper & 0xFFFF);
    // The low byte of the old state survives, so equal seeds repeat a sequence only from an equal
    // low byte. Seed 1 has the upper word 0x3FF00000, folds to 0x3FF0 and turns the initial state
    // into 0x3FF000.
    state_->random_state = (state_->random_state & 0xFF) | (folded << 8);
}

float Platform::random_unit() {
    uint32_t& st = state_->random_state;
    // The state stays within 24 bits, which a float holds exactly, so the result is at least 0 and
    // below 1. The initial 327680 steps to 0xB49EC3, about 0.7055.
    st = uint32_t((uint64_t(st) * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
    return float(st) / 16777216.0f;
}

// ---- files ----

void Platform::open_text_file(std::string_view name, int file_number) {
    if (file_number < 1 || file_number > 255)
        fail("open_text_file: bad file number " + std::to_string(file_number));
    if (state_->files.count(file_number))
        fail("open_text_file: file " + std::to_string(file_number) + " already open");
    // The right side is evaluated first, so a TextFile that throws leaves no empty entry under the
    // number.
    state_->files[file_number] = std::make_unique<TextFile>(state_->path_of(name));
}

static TextFile& open_file(PlatformState& s, int file_number) {
    auto it = s.files.find(file_number);
    if (it == s.files.end()) fail("file " + std::to_string(file_number) + " is not open");
    return *it->second;
}

std::string Platform::read_line(int file_number) {
    return open_file(*state_, file_number).read_item();
}

bool Platform::at_end_of_file(int file_number) {
    return open_file(*state_, file_number).at_end();
}

void Platform::close_all_files() {
    state_->files.clear();
}

// ---- harness ----

bool Platform::tracing() const {
    return state_->setup.trace != nullptr;
}

void Platform::trace_frame(std::string_view phase, std::initializer_list<TraceField> fields) {
    trace_frame(phase, clock_step(), fields);
}

void Platform::trace_frame(std::string_view phase, int64_t tick,
                           std::initializer_list<TraceField> fields) {
    // Kept even with no trace, because devices read phase() to tell play from the menus.
    if (phase != state_->phase) state_->phase = phase;
    std::ostream* trace = state_->setup.trace;
    if (!trace) return;
    // The object whole, then out in one piece: a trace shown as it is written gets it so.
    std::ostringstream out;
    out << "{\"tick\":";
    write_json_number(out, double(tick));
    out << ",\"phase\":";
    write_json_string(out, phase);
    for (const TraceField& f : fields) {
        out << ',';
        write_json_string(out, f.name);
        out << ':';
        write_json_number(out, f.value);
    }
    out << "}\n";
    *trace << out.str();
}

// ---- read access ----

const uint8_t* Platform::screen() const {
    return state_->screen.data();
}
uint32_t Platform::palette_entry(int index) const {
    return state_->palette.at(index);
}
bool Platform::in_text_mode() const {
    return state_->text_mode;
}
int Platform::text_row() const {
    return state_->cursor_row;
}
int Platform::text_column() const {
    return state_->cursor_column;
}
uint64_t Platform::picture_version() const {
    return state_->picture_version;
}
// The view points into the state's string; a later trace_frame with another phase may invalidate
// it.
std::string_view Platform::phase() const {
    return state_->phase;
}
Keyboard& Platform::keyboard() {
    return state_->keyboard;
}
int64_t Platform::clock_step() {
    return state_->device.clock_step();
}

}  // namespace zb
