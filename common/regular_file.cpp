#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zb::files {

int open_regular_file(const std::string& path, std::string& error) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Asking the open descriptor rather than the path means the check applies to the very file
    // that will be read.
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        close(fd);
        return -1;
    }
    // Reads of a regular file block as usual from here on.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool is_writable_place(const std::string& path, std::string& error) {
    struct stat st {};
    // Only what is there is refused; a file that cannot be made fails where it is written.
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    error = S_ISFIFO(st.st_mode)   ? "a named pipe, not a regular file"
            : S_ISDIR(st.st_mode)  ? "a folder, not a regular file"
            : S_ISSOCK(st.st_mode) ? "a socket, not a regular file"
                                   : "a device, not a regular file";
    return false;
}

ssize_t read_fully(int fd, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool read_regular_file(const std::string& path, std::string& text, std::string& error) {
    const OwnedFd in(open_regular_file(path, error));
    if (!in) return false;
    text.clear();
    for (char chunk[65536];;) {
        const ssize_t n = read_fully(in.get(), chunk, sizeof chunk);
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        text.append(chunk, static_cast<std::size_t>(n));
        // read_fully() comes back short only at the end of the file, so a short chunk ends the
        // loop: 70000 bytes arrive as 65536 and 4464. A file of exactly 65536 bytes takes a second
        // read that returns 0.
        if (std::size_t(n) < sizeof chunk) return true;
    }
}

void OwnedFd::reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
}

}  // namespace zb::files
