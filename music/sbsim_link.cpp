/*
 * Packs each driver call into a Request, sends it through the transport and unpacks the answer.
 * sbsim_call and load_call pass on the stored CX and DX and keep the registers that come back,
 * while entry_call and buffer_word leave the stored ones alone.
 */
#include "music/sbsim_link.h"

namespace music {

using sbsim::protocol::Request;
using sbsim::protocol::RequestKind;

bool SbsimLink::find_sbsim() {
    return transport_.connect();
}

Registers SbsimLink::call(const Request& request, int file) {
    const auto answer = transport_.call(request, file);
    // No answer and an answer marked as failed are treated alike, so callers only ever receive
    // registers from a successful call.
    if (!answer || !answer->ok) throw DriverGone();
    return answer->out;
}

Registers SbsimLink::sbsim_call(Function function, uint16_t argument) {
    Request r;
    r.kind = RequestKind::function;
    r.bx = sbsim::protocol::number(function);
    r.ax = argument;
    r.cx = registers_.cx;
    r.dx = registers_.dx;
    // When call throws, the assignment does not happen and the previous registers remain.
    registers_ = call(r);
    return registers_;
}

Registers SbsimLink::load_call(Function function, const std::string& name, int file) {
    Request r;
    r.kind = RequestKind::function;
    r.bx = sbsim::protocol::number(function);
    r.ax = 0;  // the name's offset in the data segment: here the name travels with the call
    r.cx = registers_.cx;
    r.dx = registers_.dx;
    r.name = name;
    registers_ = call(r, file);
    return registers_;
}

void SbsimLink::entry_call(uint16_t driver, EntryFunction function, uint16_t value) {
    Request r;
    r.kind = RequestKind::entry;
    r.entry = driver;
    r.bx = sbsim::protocol::number(function);
    r.ax = value;
    // The registers are dropped, but a failure still throws DriverGone.
    call(r);
}

uint16_t SbsimLink::buffer_word(uint16_t buffer, uint16_t offset) {
    Request r;
    r.kind = RequestKind::own;
    r.own = sbsim::protocol::OwnRequest::buffer_word;
    r.buffer = buffer;
    r.offset = offset;
    return call(r).ax;
}

}  // namespace music
