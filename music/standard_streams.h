// The player's standard streams, made safe before anything else opens a descriptor.
#pragma once

namespace music {

// Opens standard input, output and error on /dev/null where they are closed, so that the
// driver's connection never lands on one of them and takes our messages; ignores SIGPIPE, so
// that a reader that went away costs a message, not the options after it.
void secure_standard_streams();

}  // namespace music
