// The driver's function table: the state a user's music keeps between runs of the player, and
// the answer to every function and every entry-point call. Engines are reached only under
// `engine_lock`, the lock the audio output renders them under.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sbsim/engine/music_engine.h"
#include "sbsim/midi/midi_engine.h"
#include "sbsim/protocol/wire.h"

namespace sbsim::service {

// Answers of the load functions other than 0 (loaded) and 27.
enum LoadAnswer : uint16_t {
    load_done = 0,
    load_kind_missing = 1,     // that kind of music is not installed
    load_no_file = 2,          // no readable regular file was handed over
    load_no_buffer = 3,        // its music buffer is not allocated
    load_too_large = 4,        // over the size limit of a music buffer
    load_not_music = 5,        // the engine does not play these bytes
    load_already_active = 27,  // that kind plays or is paused; nothing changed
};

// An engine left out means that kind of music is not installed.
struct DriverSetup {
    std::unique_ptr<MusicEngine> fm;
    std::unique_ptr<MidiEngine> midi;
    bool fm_buffer = true;
    bool midi_buffer = true;
};

struct KindState {
    KindState(const char* w, uint16_t driver, uint16_t buffer_no)
        : word(w), driver_number(driver), buffer_number(buffer_no) {}

    const char* word;        // "FM" or "MIDI"
    uint16_t driver_number;  // for function 0x0002
    uint16_t buffer_number;  // for function 0x0005
    std::unique_ptr<MusicEngine> engine;
    bool buffer_allocated = false;
    std::vector<uint8_t> buffer;  // the file loaded last, as the engine was given it
    std::string loaded_name;
    uint16_t divisor = 0, transpose = 0, repeat = 0;  // as last set through the entry point
    bool divisor_set = false;  // since the last load, which brings the file's own clock
};

class Driver {
  public:
    Driver(DriverSetup setup, std::mutex& engine_lock);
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

  private:
    bool available(const KindState& k) const { return k.engine != nullptr; }
    bool active(const KindState& k) const;
    KindState* kind_of_function(uint16_t bx);
    KindState* kind_of_driver(uint16_t number);
    KindState* kind_of_buffer(uint16_t number);
    const KindState* kind_of_buffer(uint16_t number) const;

    void availability(protocol::Registers& out) const;
    void entry_point(uint16_t driver, protocol::Registers& out);
    void status(protocol::Registers& out) const;
    void music_buffer(uint16_t buffer, protocol::Registers& out);
    uint16_t load(KindState& k, const std::string& name, int file);
    std::string settings(const KindState& k) const;
    uint16_t kind_function(KindState& k, uint8_t function, uint16_t ax);

    KindState fm_{"FM", 0, 0};
    KindState midi_{"MIDI", 5, 4};
    MidiEngine* midi_formats_ = nullptr;  // the MIDI engine, for its formats
    std::mutex& lock_;
};

}  // namespace sbsim::service
