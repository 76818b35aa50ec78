// How a caller's requests reach a driver: over the driver's socket (Client), or as a call into
// a driver that runs in the caller's own process, where there is no socket to go through.
#pragma once

#include <optional>

#include "sbsim/protocol/wire.h"

namespace sbsim::protocol {

class Transport {
  public:
    virtual ~Transport() = default;

    // False when there is no driver to reach.
    virtual bool connect() = 0;
    // The answer to `request` (with `file`, an open descriptor the caller keeps, for a load);
    // nothing when the driver is gone.
    virtual std::optional<Answer> call(const Request& request, int file = -1) = 0;
};

}  // namespace sbsim::protocol
