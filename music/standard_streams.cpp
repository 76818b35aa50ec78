#include "music/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace music {

void secure_standard_streams() {
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        // open() takes the lowest free descriptor: this one.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) close(null);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace music
