// Serves one request: the driver's answer, written to the log. The socket server and a driver
// in the caller's own process serve through it alike, so both answer and log the same.
#pragma once

#include "sbsim/audio/mixer.h"
#include "sbsim/protocol/wire.h"
#include "sbsim/service/driver.h"
#include "sbsim/service/request_log.h"

namespace sbsim::service {

class RequestDispatch {
  public:
    RequestDispatch(Driver& driver, Mixer& mixer, RequestLog& log)
        : driver_(driver), mixer_(mixer), log_(log) {}

    // `file`: the descriptor that came with the request, or -1; closed on every path.
    protocol::Answer serve(const protocol::Request& r, int file);
    // A client asked the driver to go.
    bool removed() const { return removed_; }

  private:
    Driver& driver_;
    Mixer& mixer_;
    RequestLog& log_;
    bool removed_ = false;
};

}  // namespace sbsim::service
