// Opening and reading the files a program is told to read: data files, scripts, music.
// A named pipe, a device or a folder in the place of a file must neither hold the program up
// nor be taken for an empty file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace zb::files {

// Opens `path` for reading without blocking and keeps it only when it is a regular file.
// Returns the descriptor, or -1 with `error` set to what went wrong (the system's text, or
// "not a regular file").
int open_regular_file(const std::string& path, std::string& error);

// Whether `path` may be written as an output a user named: a regular file or nothing yet.
// A named pipe would hold the program up until a reader comes, and a device or a folder is
// no place for a trace or a picture. False with `error` saying what is there instead.
bool is_writable_place(const std::string& path, std::string& error);

// Reads until `size` bytes are in or the file ends; interrupted reads go on. Returns the
// count (less than `size` only at the end of the file), or -1 when the read fails (errno set).
ssize_t read_fully(int fd, void* buffer, std::size_t size);

// The whole of the regular file `path` in `text`; false with `error` (the system's text, or
// "not a regular file") when it cannot be read.
bool read_regular_file(const std::string& path, std::string& text, std::string& error);

// Owns a descriptor: closes it when it goes, whichever way the scope is left.
class OwnedFd {
  public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

  private:
    int fd_;
};

}  // namespace zb::files
