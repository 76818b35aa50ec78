// Everything a running driver holds: the sound output, the mixer and the driver's state with
// its engines, made from the start options and taken down in the safe order.
#pragma once

#include <memory>
#include <string>

#include "sbsim/audio/mixer.h"
#include "sbsim/audio/output.h"
#include "sbsim/service/driver.h"
#include "sbsim/service/options.h"

namespace sbsim::service {

class Installation {
  public:
    // Nothing, with the reason in `error`, when the output or an engine cannot be made.
    static std::unique_ptr<Installation> make(const ServiceOptions& options, std::string& error);
    ~Installation();

    Driver& driver() { return *driver_; }
    Mixer& mixer() { return *mixer_; }
    void start_sound() { output_->start(*mixer_); }

  private:
    Installation() = default;

    std::unique_ptr<Output> output_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<Driver> driver_;
};

}  // namespace sbsim::service
