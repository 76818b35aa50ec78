/*
 * Takes over a listening socket that systemd hands to this process, and tells whether a path is
 * being listened on. take_passed_socket checks in turn that the environment is meant for this
 * process, that exactly one socket came and that it listens at the wanted path, then sets its
 * flags; describe words the error on a mismatch. someone_listens_at works apart from this, from
 * the kernel's table of Unix sockets, so it never connects to the path. The variables are removed
 * by the first call that finds its own pid in them, so a later call returns 0.
 */
#include "sbsim/service/systemd_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

namespace sbsim::service {

namespace {

constexpr unsigned long listening_flag = 0x10000;  // __SO_ACCEPTCON in /proc/net/unix

// What descriptor `fd` is, for a message about what systemd passed.
std::string describe(int fd, const std::string& path) {
    // Each test settles one mismatch, from a closed descriptor to a socket that does not listen,
    // so the last return is left with the path as the difference.
    struct stat st {};
    if (fstat(fd, &st) != 0) return "descriptor " + std::to_string(fd) + ", which is not open";
    if (!S_ISSOCK(st.st_mode)) return "descriptor " + std::to_string(fd) + ", which is no socket";
    sockaddr_un addr{};
    socklen_t length = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0 ||
        addr.sun_family != AF_UNIX)
        return "a socket that is not a Unix socket";
    if (sd_is_socket(fd, AF_UNIX, SOCK_STREAM, 1) <= 0)
        return "a Unix socket that is not a listening stream socket";
    // The path need not end in a zero byte, so strnlen is bounded by the length the kernel
    // reported. An unbound socket reports no more than the offset of sun_path, which gives 0 and
    // "no path".
    const std::size_t name_length =
        length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
    const std::string bound(addr.sun_path, strnlen(addr.sun_path, name_length));
    return "a socket listening at " + (bound.empty() ? std::string("no path") : bound) +
           ", not at " + path;
}

}  // namespace

int take_passed_socket(const std::string& path, std::string& error) {
    // Read by hand rather than with sd_listen_fds, which takes LISTEN_FDS=0 for an error.
    const char* pid_text = std::getenv("LISTEN_PID");
    const char* count_text = std::getenv("LISTEN_FDS");
    if (pid_text == nullptr || count_text == nullptr) return 0;
    // from_chars leaves its target alone when a number does not fit: an overflowing LISTEN_FDS
    // keeps -1 and is refused below, an overflowing LISTEN_PID keeps 0, which getpid never
    // returns.
    long pid = 0, count = -1;
    const std::string_view pid_view(pid_text), count_view(count_text);
    const bool pid_read =
        std::from_chars(pid_view.data(), pid_view.data() + pid_view.size(), pid).ptr ==
        pid_view.data() + pid_view.size();
    const bool count_read =
        std::from_chars(count_view.data(), count_view.data() + count_view.size(), count).ptr ==
        count_view.data() + count_view.size();
    if (!pid_read || pid != getpid()) return 0;  // meant for another process
    // Unset, so that nothing this process starts takes the socket for its own.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    if (!count_read || count < 0) {
        error = "systemd passed LISTEN_FDS=" + std::string(count_text) + ", which is no number";
        return -1;
    }
    if (count == 0) return 0;  // no socket: the driver makes its own
    if (count > 1) {
        error = "systemd passed " + std::to_string(count) + " sockets; the driver takes one, " +
                "listening at " + path + " (one ListenStream= in sbsim.socket)";
        return -1;
    }
    const int fd = SD_LISTEN_FDS_START;
    if (sd_is_socket_unix(fd, SOCK_STREAM, 1, path.c_str(), 0) <= 0) {
        error = "systemd passed " + describe(fd, path) + "; the driver takes one stream socket " +
                "listening at " + path;
        return -1;
    }
    // F_SETFL replaces the status flags as a whole, so the present ones are read first and kept.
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
        // Connections accepted from a listener show the same path in the table, so the path alone
        // proves nothing. The flags are hexadecimal: 00010000 has the listening bit, 00000000 has
        // not.
        if (bound == path && (std::strtoul(flags.c_str(), nullptr, 16) & listening_flag) != 0)
            return true;
    }
    return false;
}

}  // namespace sbsim::service
