/*
 * Copies a regular file from an open descriptor into memory, checking the size limit both before
 * and during the read, and closes the descriptor afterwards.
 */
#include "sbsim/service/handed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sbsim::service {

namespace {

HandedFile read_regular(int fd, std::vector<uint8_t>& bytes) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return HandedFile::unreadable;
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) return HandedFile::unreadable;
    if (static_cast<std::size_t>(st.st_size) > max_music_file) return HandedFile::too_large;
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    uint8_t chunk[65536];
    for (;;) {
        // The offset comes from the bytes gathered so far, so reading starts at the beginning
        // wherever the descriptor's position stood, and does not move it.
        const ssize_t n = pread(fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return HandedFile::unreadable;
        if (n == 0) break;
        // The file may have grown since fstat.
        if (bytes.size() + static_cast<std::size_t>(n) > max_music_file)
            return HandedFile::too_large;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return HandedFile::read;
}

}  // namespace

HandedFile read_handed_file(int fd, std::vector<uint8_t>& bytes) {
    if (fd < 0) return HandedFile::unreadable;
    const HandedFile result = read_regular(fd, bytes);
    close(fd);
    // A read that fails midway has already stored chunks; they are dropped so that no partial file
    // is left.
    if (result != HandedFile::read) bytes.clear();
    return result;
}

}  // namespace sbsim::service
