/*
 * Answers register-style requests for two kinds of music, FM and MIDI, each held in a KindState
 * with its engine, its buffer and the settings last given. function() looks the number in bx up in
 * a table and passes the handler a Call, through which it reads the request and fills the answer's
 * registers; entry() is the second way in and sets divisor, transposition or repeats without an
 * answer. Calls into the engines are made under the engine lock, which is not recursive, so
 * active() and midi_format(), which take it themselves, must not be called with it held.
 * describe() turns the same state into text.
 */
#include "sbsim/service/driver.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "common/regular_file.h"
#include "sbsim/sequencer/player.h"
#include "sbsim/service/handed_file.h"

namespace sbsim::service {

using protocol::fm_bit;
using protocol::Function;
using protocol::midi_bit;
using protocol::nothing_to_do;
using protocol::Registers;

namespace {

constexpr uint16_t no_such_function = 0xFFFF;  // with the carry set

// Far addresses the driver hands out. Nothing dereferences them; they only have to be stable
// and tell the two drivers and the two buffers apart.
constexpr uint16_t driver_segment = 0xC800;
constexpr uint16_t buffer_segment = 0x9000;

const char* format_name(uint16_t format) {
    return format < protocol::midi_format_count ? protocol::midi_format_names[format] : "?";
}

}  // namespace

// midi_formats_ must be copied from setup.midi before the move, which leaves setup.midi null. It
// does not own the engine; midi_.engine does. A kind gets a buffer only if its engine is available
// and the setup asks for one.
Driver::Driver(DriverSetup setup, std::mutex& engine_lock, std::function<void()> wake)
    : lock_(engine_lock), wake_(std::move(wake)) {
    fm_.engine = std::move(setup.fm);
    fm_.buffer_allocated = available(fm_) && setup.fm_buffer;
    midi_formats_ = setup.midi.get();
    midi_.engine = std::move(setup.midi);
    midi_.buffer_allocated = available(midi_) && setup.midi_buffer;
    midi_off_reason_ = std::move(setup.midi_off_reason);
}

// Refuses a null engine, and a second one once MIDI is available. The plain pointer and the owning
// one change together under the lock, because midi_formats_ must refer to the engine that midi_
// owns. The reason for MIDI being off is cleared, since describe() would otherwise have a stale
// one to show.
bool Driver::install_midi(std::unique_ptr<MidiEngine> engine) {
    if (available(midi_) || !engine) return false;
    std::lock_guard<std::mutex> hold(lock_);
    midi_formats_ = engine.get();
    midi_.engine = std::move(engine);
    midi_.buffer_allocated = true;
    midi_off_reason_.clear();
    return true;
}

// Without a MIDI engine the answer is 0, the same value as format number 0.
uint16_t Driver::midi_format() const {
    if (midi_formats_ == nullptr) return 0;
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<uint16_t>(midi_formats_->midi_format());
}

Driver::~Driver() = default;

// Paused music counts as active too, so it shows in the status bits and blocks a load.
bool Driver::active(const KindState& k) const {
    if (!available(k)) return false;
    std::lock_guard<std::mutex> hold(lock_);
    return k.engine->playing() || k.engine->paused();
}

KindState* Driver::kind_of_driver(uint16_t number) {
    if (number == fm_.driver_number) return &fm_;
    if (number == midi_.driver_number) return &midi_;
    return nullptr;
}

const KindState* Driver::kind_of_buffer(uint16_t number) const {
    if (number == fm_.buffer_number) return &fm_;
    if (number == midi_.buffer_number) return &midi_;
    return nullptr;
}

KindState* Driver::kind_of_buffer(uint16_t number) {
    // The lookup is written once, in the const version; the cast only gives back the write access
    // this non-const object already has.
    return const_cast<KindState*>(std::as_const(*this).kind_of_buffer(number));
}

void Driver::availability(Call& c) {
    c.out.ax =
        static_cast<uint16_t>((available(fm_) ? fm_bit : 0) | (available(midi_) ? midi_bit : 0));
}

void Driver::entry_point(Call& c) {
    const KindState* k = kind_of_driver(c.request.ax);
    c.out.carry = k == nullptr || !available(*k);
    if (c.out.carry) return;
    c.out.dx = driver_segment;
    // The driver number goes in the high byte: number 2 gives 0x0200. On carry, ax and dx stay as
    // the caller sent them.
    c.out.ax = static_cast<uint16_t>(k->driver_number << 8);
}

void Driver::status(Call& c) {
    c.out.ax = static_cast<uint16_t>((active(fm_) ? fm_bit : 0) | (active(midi_) ? midi_bit : 0));
}

void Driver::music_buffer(Call& c) {
    const KindState* k = kind_of_buffer(c.request.ax);
    c.out.cx = k != nullptr && k->buffer_allocated ? 1 : 0;
    if (c.out.cx == 0) return;
    // The comparison counts as 0 or 1: FM gets 0x9000, MIDI 0xA000.
    c.out.dx = static_cast<uint16_t>(buffer_segment + 0x1000 * (k == &midi_));
    c.out.ax = 0;
}

void Driver::load(Call& c) {
    // exchange leaves -1 in the call, so that OwnedFd is the one holder of the descriptor.
    c.out.ax = load_answer(*c.kind, c.request.name, zb::files::OwnedFd(std::exchange(c.file, -1)));
}

// The handed file is closed on every path, the refusals before it is read included.
uint16_t Driver::load_answer(KindState& k, const std::string& name, zb::files::OwnedFd file) {
    using namespace protocol;
    if (!available(k)) return load_kind_missing;
    if (!k.buffer_allocated) return load_no_buffer;
    // A running process keeps its music: loading over it would pull the bytes from under a
    // playing sequence, and the player reports this answer as its own message.
    if (active(k)) return load_already_active;
    std::vector<uint8_t> bytes;
    switch (read_handed_file(file.release(), bytes)) {
        case HandedFile::read:
            break;
        case HandedFile::too_large:
            return load_too_large;
        case HandedFile::unreadable:
            return load_no_file;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!k.engine->load(bytes)) return load_not_music;
    }
    // Reached only once the engine has accepted the bytes, so a refused file leaves the buffer and
    // name of the earlier music. Clearing divisor_set makes settings() read the clock from the new
    // file instead of a divisor set for the last one; transposition and repeat count carry over.
    k.buffer = std::move(bytes);
    k.divisor_set = false;
    k.loaded_name = protocol::file_base_name(name);
    return load_done;
}

// Runs the action on the engine under the lock and returns its answer, or `absent`, without lock
// or wake, when the kind is not available. The action must not take the lock again. wake_ is
// called after the lock is released, so whoever it wakes does not have to wait for this thread,
// and it is called even if the action found nothing to do.
template <class Action>
uint16_t Driver::on_engine(const KindState& k, uint16_t absent, Action action) {
    if (!available(k)) return absent;
    uint16_t answer = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        answer = action(*k.engine);
    }
    if (wake_) wake_();
    return answer;
}

void Driver::play(Call& c) {
    c.out.ax = on_engine(*c.kind, nothing_to_do, [](MusicEngine& e) -> uint16_t {
        if (!e.loaded()) return nothing_to_do;
        e.play();
        return 0;
    });
}

// Unlike pause and resume, this answers 0 even when nothing was playing.
void Driver::stop(Call& c) {
    c.out.ax = on_engine(*c.kind, nothing_to_do, [](MusicEngine& e) -> uint16_t {
        e.stop();
        return 0;
    });
}

void Driver::pause(Call& c) {
    c.out.ax = on_engine(*c.kind, nothing_to_do, [](MusicEngine& e) -> uint16_t {
        if (!e.playing()) return nothing_to_do;
        e.pause();
        return 0;
    });
}

void Driver::resume(Call& c) {
    c.out.ax = on_engine(*c.kind, nothing_to_do, [](MusicEngine& e) -> uint16_t {
        if (!e.paused()) return nothing_to_do;
        e.resume();
        return 0;
    });
}

void Driver::current_marker(Call& c) {
    // A kind that is not installed plays nothing, so it has no current marker either.
    c.out.ax = on_engine(*c.kind, 0, [](MusicEngine& e) -> uint16_t {
        return e.playing() || e.paused() ? static_cast<uint16_t>(e.marker()) : 0;
    });
}

void Driver::select_midi_format(Call& c) {
    const uint16_t format = c.request.ax;
    // The engine argument goes unused: midi_formats_ points to the same object and is used
    // directly, as on_engine already holds the lock that midi_format() would take.
    c.out.ax = on_engine(*c.kind, nothing_to_do, [this, format](MusicEngine&) -> uint16_t {
        if (format >= protocol::midi_format_count || midi_formats_ == nullptr) {
            return nothing_to_do;
        }
        midi_formats_->set_midi_format(static_cast<midi::MidiFormat>(format));
        return 0;
    });
}

// A row with a kind lets one handler serve both FM and MIDI. Handlers in rows with nullptr get no
// kind in their Call and must not use it.
const Driver::FunctionRow Driver::function_table[] = {
    {Function::music_available, nullptr, &Driver::availability},
    {Function::driver_entry, nullptr, &Driver::entry_point},
    {Function::music_status, nullptr, &Driver::status},
    {Function::music_buffer, nullptr, &Driver::music_buffer},
    {Function::fm_load, &Driver::fm_, &Driver::load},
    {Function::fm_play, &Driver::fm_, &Driver::play},
    {Function::fm_stop, &Driver::fm_, &Driver::stop},
    {Function::fm_pause, &Driver::fm_, &Driver::pause},
    {Function::fm_continue, &Driver::fm_, &Driver::resume},
    {Function::fm_marker, &Driver::fm_, &Driver::current_marker},
    {Function::midi_load, &Driver::midi_, &Driver::load},
    {Function::midi_play, &Driver::midi_, &Driver::play},
    {Function::midi_stop, &Driver::midi_, &Driver::stop},
    {Function::midi_pause, &Driver::midi_, &Driver::pause},
    {Function::midi_continue, &Driver::midi_, &Driver::resume},
    {Function::midi_format, &Driver::midi_, &Driver::select_midi_format},
};

protocol::Answer Driver::function(const protocol::Request& request, int file) {
    protocol::Answer answer;
    Registers& out = answer.out;
    // Registers start as the caller's, so what a handler does not set comes back unchanged.
    out.ax = request.ax;
    out.cx = request.cx;
    out.dx = request.dx;
    const FunctionRow* row = nullptr;
    for (const FunctionRow& r : function_table) {
        if (protocol::number(r.function) == request.bx) {
            row = &r;
            break;
        }
    }
    if (row != nullptr) {
        Call call{request, file, out, row->kind == nullptr ? nullptr : &(this->*row->kind)};
        (this->*row->handler)(call);
    } else {
        out.ax = no_such_function;
        out.carry = true;
    }
    // Closes a file sent along with a function that has no use for it, or with an unknown number.
    if (file >= 0) close(file);
    return answer;
}

void Driver::entry(const protocol::Request& request) {
    KindState* k = kind_of_driver(request.entry);
    if (k == nullptr || !available(*k)) return;
    std::unique_lock<std::mutex> hold(lock_);
    // An unknown function number matches no case and changes nothing, but wake_ is still called.
    // The values are stored beside the engine calls so that settings() can report them.
    switch (static_cast<protocol::EntryFunction>(request.bx)) {
        case protocol::EntryFunction::clock_divisor:
            k->divisor = request.ax;
            k->divisor_set = true;
            k->engine->set_clock_divisor(request.ax);
            break;
        case protocol::EntryFunction::transpose:
            k->transpose = request.ax;
            // The word is read as signed: 0xFFF4 means 12 semitones down.
            k->engine->set_transpose(static_cast<int16_t>(request.ax));
            break;
        case protocol::EntryFunction::repeat:
            k->repeat = request.ax;
            k->engine->set_repeat(request.ax);
            break;
    }
    hold.unlock();
    if (wake_) wake_();
}

uint16_t Driver::buffer_word(uint16_t buffer, uint16_t offset) const {
    const KindState* k = kind_of_buffer(buffer);
    // The sum is done in size_t, so offset 0xFFFF cannot wrap to 0. Both bytes must lie inside the
    // buffer: with 2 bytes, offset 0 is read and offset 1 gives 0.
    if (k == nullptr || !k->buffer_allocated || std::size_t{offset} + 1 >= k->buffer.size())
        return 0;
    // Low byte first: 0x34, 0x12 gives 0x1234.
    return static_cast<uint16_t>(k->buffer[offset] | (k->buffer[offset + 1u] << 8));
}

std::string Driver::settings(const KindState& k) const {
    std::string text;
    if (&k == &fm_) {
        // A divisor set since the last load wins; otherwise the word in the loaded file is taken
        // as hertz directly.
        const double hz = k.divisor_set
                              ? protocol::divisor_clock_hz(k.divisor)
                              : buffer_word(k.buffer_number, protocol::fm_clock_word_offset);
        char clock[32];
        std::snprintf(clock, sizeof clock, ", clock %.1f Hz", hz);
        text += clock;
    }
    text += k.repeat == seq::repeat_forever ? ", repeats until stopped"
                                            : ", repeat count " + std::to_string(k.repeat);
    if (k.transpose != 0) {
        text += ", transposed " + std::to_string(static_cast<int16_t>(k.transpose));
    }
    return text;
}

std::string Driver::describe() const {
    std::string text = "sbsim: installed\n";
    for (const KindState* k : {&fm_, &midi_}) {
        text += std::string(k->word) + ": ";
        if (!available(*k)) {
            text += "not installed";
            if (k == &midi_ && !midi_off_reason_.empty()) text += ": " + midi_off_reason_;
            text += "\n";
            continue;
        }
        bool playing = false, paused = false, loaded = false;
        {
            // The three flags are copied under one lock so that they describe the same moment; the
            // text is built after it is released.
            std::lock_guard<std::mutex> hold(lock_);
            playing = k->engine->playing();
            paused = k->engine->paused();
            loaded = k->engine->loaded();
        }
        if (!loaded)
            text += "nothing loaded";
        else if (playing)
            text += "playing " + k->loaded_name;
        else if (paused)
            text += "paused " + k->loaded_name;
        else
            text += "stopped, " + k->loaded_name + " loaded";
        if (loaded) text += settings(*k);
        if (!k->buffer_allocated) text += ", no buffer";
        if (k == &midi_) {
            std::lock_guard<std::mutex> hold(lock_);
            text += std::string(", format ") +
                    format_name(static_cast<uint16_t>(midi_formats_->midi_format()));
        }
        text += "\n";
    }
    return text;
}

}  // namespace sbsim::service
