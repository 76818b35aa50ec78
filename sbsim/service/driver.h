// The driver's function table: the state a user's music keeps between runs of the player, and
// the answer to every function and every entry-point call. Engines are reached only under
// `engine_lock`, the lock the audio output renders them under.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/regular_file.h"
#include "sbsim/engine/music_engine.h"
#include "sbsim/midi/midi_engine.h"
#include "sbsim/protocol/functions.h"
#include "sbsim/protocol/wire.h"

namespace sbsim::service {

// An engine left out means that kind of music is not installed.
struct DriverSetup {
    std::unique_ptr<MusicEngine> fm;
    std::unique_ptr<MidiEngine> midi;
    bool fm_buffer = true;
    bool midi_buffer = true;
    std::string midi_off_reason;  // why there is no MIDI engine, for the status; "" if asked
};

struct KindState {
    KindState(const char* w, uint16_t driver, uint16_t buffer_no)
        : word(w), driver_number(driver), buffer_number(buffer_no) {}

    const char* word;        // "FM" or "MIDI"
    uint16_t driver_number;  // for driver_entry
    uint16_t buffer_number;  // for music_buffer
    std::unique_ptr<MusicEngine> engine;
    bool buffer_allocated = false;
    std::vector<uint8_t> buffer;  // the file loaded last, as the engine was given it
    std::string loaded_name;
    uint16_t divisor = 0, transpose = 0, repeat = 0;  // as last set through the entry point
    bool divisor_set = false;  // since the last load, which brings the file's own clock
};

class Driver {
  public:
    // `wake`, when given, is called after a request has changed an engine, with the lock let
    // go: an output asleep while nothing sounds renders again.
    Driver(DriverSetup setup, std::mutex& engine_lock, std::function<void()> wake = {});
    ~Driver();

    // `file` is an open descriptor handed over with a load, or -1; the driver closes it.
    protocol::Answer function(const protocol::Request& request, int file);
    void entry(const protocol::Request& request);
    uint16_t buffer_word(uint16_t buffer, uint16_t offset) const;
    std::string describe() const;  // what `sbsim status` shows

    // For the audio output, which renders what the driver holds.
    MusicEngine* fm_engine() { return fm_.engine.get(); }
    MusicEngine* midi_engine() { return midi_.engine.get(); }
    uint16_t midi_format() const;

    // MIDI music installed after the start, where its synthesizer comes later (a page fetches
    // it when MIDI music is first asked for). False when MIDI music is there already.
    bool install_midi(std::unique_ptr<MidiEngine> engine);

  private:
    // What one function call works on; `kind` is null for the functions of the whole driver.
    struct Call {
        const protocol::Request& request;
        int& file;  // the handed file; a handler that takes it sets it to -1
        protocol::Registers& out;
        KindState* kind;
    };
    struct FunctionRow {
        protocol::Function function;
        KindState Driver::*kind;
        void (Driver::*handler)(Call&);
    };
    static const FunctionRow function_table[];

    bool available(const KindState& k) const { return k.engine != nullptr; }
    bool active(const KindState& k) const;
    KindState* kind_of_driver(uint16_t number);
    KindState* kind_of_buffer(uint16_t number);
    const KindState* kind_of_buffer(uint16_t number) const;

    void availability(Call& c);
    void entry_point(Call& c);
    void status(Call& c);
    void music_buffer(Call& c);
    void load(Call& c);
    void play(Call& c);
    void stop(Call& c);
    void pause(Call& c);
    void resume(Call& c);
    void current_marker(Call& c);
    void select_midi_format(Call& c);
    template <class Action>
    uint16_t on_engine(const KindState& k, uint16_t absent, Action action);
    uint16_t load_answer(KindState& k, const std::string& name, zb::files::OwnedFd file);
    std::string settings(const KindState& k) const;

    KindState fm_{"FM", protocol::fm_functions.driver, protocol::fm_functions.buffer};
    KindState midi_{"MIDI", protocol::midi_functions.driver, protocol::midi_functions.buffer};
    std::string midi_off_reason_;
    MidiEngine* midi_formats_ = nullptr;  // the MIDI engine, for its formats
    std::mutex& lock_;
    std::function<void()> wake_;
};

}  // namespace sbsim::service
