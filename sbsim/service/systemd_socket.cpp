#include "sbsim/service/systemd_socket.h"

#include <fcntl.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace sbsim::service {

namespace {

constexpr unsigned long listening_flag = 0x10000;  // __SO_ACCEPTCON in /proc/net/unix

}  // namespace

int take_passed_socket(const std::string& path, std::string& error) {
    // Unsets the variables, so that nothing this process starts takes the socket for its own.
    const int count = sd_listen_fds(1);
    if (count == 0) return 0;
    const int fd = SD_LISTEN_FDS_START;
    if (count != 1 || sd_is_socket_unix(fd, SOCK_STREAM, 1, path.c_str(), 0) <= 0) {
        error = "systemd passed something other than one socket listening at " + path;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ||
        fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        error = "cannot set up the socket systemd passed";
        return -1;
    }
    return fd;
}

bool someone_listens_at(const std::string& path) {
    // Read with plain calls: out of descriptors, not even the sanitizers' stream checks work.
    const int fd = open("/proc/net/unix", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // no table to read: nobody is seen
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fd);
    std::istringstream table(text);
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, refs, protocol, flags, type, state, inode, bound;
        if (!(fields >> slot >> refs >> protocol >> flags >> type >> state >> inode)) continue;
        std::getline(fields >> std::ws, bound);
        if (bound == path && (std::strtoul(flags.c_str(), nullptr, 16) & listening_flag) != 0)
            return true;
    }
    return false;
}

}  // namespace sbsim::service
