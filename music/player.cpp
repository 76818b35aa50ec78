#include "music/player.h"

#include <unistd.h>

#include <cerrno>

namespace music {

using sbsim::protocol::Function;
using sbsim::protocol::music_bits;

void write_standard_output(std::string_view text) {
    // Written at once, unbuffered: a WAIT may follow, and the message must not sit in a buffer.
    // What cannot be written (nobody reads the pipe any more) is dropped; the options go on.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void read_music_status(Player& p) {
    p.music_status = p.sbsim.sbsim_call(Function::music_status, 0).ax & music_bits;
}

}  // namespace music
