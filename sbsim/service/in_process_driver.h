// The driver inside its caller's process, for a page, which has no processes and no socket:
// the service's function table, engines and log, reached by a call instead of the socket, and
// rendered when the caller asks for sound.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "sbsim/audio/mixer.h"
#include "sbsim/protocol/transport.h"
#include "sbsim/service/driver.h"
#include "sbsim/service/options.h"
#include "sbsim/service/request_dispatch.h"
#include "sbsim/service/request_log.h"

namespace sbsim::service {

class InProcessDriver final : public protocol::Transport {
  public:
    // Sound at `rate` frames per second; the options as `sbsim start` takes them (the output
    // is the caller's, so `output` is not used). Null, with the reason in `error`, where the
    // service would not start.
    static std::unique_ptr<InProcessDriver> make(const ServiceOptions& options, int rate,
                                                 std::string& error);

    // Until a request removes it, as `sbsim stop` removes the service.
    bool connect() override { return !dispatch_->removed(); }
    // `file` stays the caller's, as one handed over the socket does.
    std::optional<protocol::Answer> call(const protocol::Request& request, int file = -1) override;

    // The service's outputs render in steps of 10 ms, and the engines see where one render
    // ends (music that has gone quiet stops rendering after a number of whole renders): sound
    // rendered in the same steps is the service's sound, sample for sample.
    std::size_t step_frames() const;
    // The next `steps` steps: steps × step_frames() interleaved stereo frames.
    void render_steps(float* stereo, std::size_t steps);

    // MIDI music from now on, on `soundfont`; false, with the reason in `error`, when its
    // synthesizer cannot be set up or MIDI music is there already.
    bool install_midi(const std::string& soundfont, std::string& error);

    Mixer& mixer() { return mixer_; }

  private:
    explicit InProcessDriver(int rate) : mixer_(rate) {}

    Mixer mixer_;
    RequestLog log_;
    std::unique_ptr<Driver> driver_;
    std::optional<RequestDispatch> dispatch_;
};

}  // namespace sbsim::service
