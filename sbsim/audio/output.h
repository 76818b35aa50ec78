// Where the mixed sound goes: the sound device (SDL2 audio), nowhere (paced silence, for
// machines without a device) or a WAV file (paced in real time, for tests). All of them pull
// from the mixer at the rate of real time, so music keeps its timing whatever the output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sbsim/audio/mixer.h"

namespace sbsim {

class Output {
  public:
    virtual ~Output() = default;
    // The frame rate the engines must render at; known once the output is open.
    virtual int rate() const = 0;
    // Starts pulling from the mixer, which must live until stop().
    virtual void start(Mixer& mixer) = 0;
    // Stops pulling; a WAV file is complete after it. Safe to call twice.
    virtual void stop() = 0;
    // "sdl", "null" or "wav:FILE", for status answers and logs.
    virtual std::string name() const = 0;
};

// The rate asked for where the output lets us choose.
inline constexpr int default_output_rate = 48000;

// `choice`: "auto" (the sound device, else null), "sdl", "null" or "wav:FILE". Null with a reason
// in `error` when the choice is unknown or the output cannot be opened.
std::unique_ptr<Output> make_output(std::string_view choice, std::string& error);

}  // namespace sbsim
