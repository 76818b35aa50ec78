/*
 * Routes a request by its kind to the driver, the mixer or the removal flag, and logs it before
 * the answer goes back. Only function calls pass the descriptor on, for the driver to close; the
 * other kinds close it here, so that it is closed once.
 */
#include "sbsim/service/request_dispatch.h"

#include <unistd.h>

#include <string>

#include "sbsim/protocol/functions.h"

namespace sbsim::service {

using protocol::Answer;
using protocol::Request;
using protocol::RequestKind;

Answer RequestDispatch::serve(const Request& r, int file) {
    Answer a;
    switch (r.kind) {
        case RequestKind::function: {
            const bool load = protocol::is_load(r.bx);
            a = driver_.function(r, file);
            log_.function(r, a.out, load);
            break;
        }
        case RequestKind::entry:
            // An entry-point call yields no result: the answer goes back as it was constructed.
            if (file >= 0) close(file);
            driver_.entry(r);
            log_.entry(r);
            break;
        case RequestKind::own:
            if (file >= 0) close(file);
            if (r.own == protocol::OwnRequest::buffer_word) {
                a.out.ax = driver_.buffer_word(r.buffer, r.offset);
                log_.buffer_word(r.buffer, r.offset, a.out.ax);
            } else if (r.own == protocol::OwnRequest::status) {
                log_.own("status");
                a.text = driver_.describe() + "volume: " + std::to_string(mixer_.volume()) + " %\n";
            } else if (r.own == protocol::OwnRequest::volume) {
                log_.own("volume");
                // The percentage travels in `offset`; the reply reads the volume back from the
                // mixer, so it shows what was kept.
                mixer_.set_volume(r.offset);
                a.text = "sbsim: volume " + std::to_string(mixer_.volume()) + " %";
            } else {
                // An own request not named above lands here, so a new one needs its branch before
                // this. Removal is only a flag: the server still sends this answer, then leaves
                // its loop, and later in-process calls get nothing.
                log_.own("remove");
                removed_ = true;
                a.text = "sbsim: removed";
            }
            break;
    }
    return a;
}

}  // namespace sbsim::service
