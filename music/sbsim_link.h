// The player's way to the SBSIM driver: a transport (the driver's socket, or a call into a
// driver in this process) stands for the interrupt, and the registers live on between calls
// as they would in the machine.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "sbsim/protocol/functions.h"
#include "sbsim/protocol/transport.h"

namespace music {

using sbsim::protocol::EntryFunction;
using sbsim::protocol::Function;
using sbsim::protocol::Registers;

// The driver went away during a run: the run ends as if it had never been there.
struct DriverGone : std::runtime_error {
    DriverGone() : std::runtime_error("driver gone") {}
};

class SbsimLink {
  public:
    explicit SbsimLink(sbsim::protocol::Transport& transport) : transport_(transport) {}

    // find_sbsim: false when no driver answers for this user.
    bool find_sbsim();

    // sbsim_call: BX = function, AX = argument; CX and DX hold what the last call returned.
    Registers sbsim_call(Function function, uint16_t argument);
    // A load function: the resolved name and its open file (-1 when it could not be opened).
    Registers load_call(Function function, const std::string& name, int file);
    // A call of a driver's entry point; the result is not used.
    void entry_call(uint16_t driver, EntryFunction function, uint16_t value);
    // The 16-bit word at `offset` of music buffer `buffer`, which lives in the driver's memory.
    uint16_t buffer_word(uint16_t buffer, uint16_t offset);

  private:
    Registers call(const sbsim::protocol::Request& request, int file = -1);

    sbsim::protocol::Transport& transport_;
    Registers registers_;
};

}  // namespace music
