// What the fuzz targets share: the input as a file that the readers open by name, and a
// private working folder for the readers that open fixed names in it.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zbfuzz {

inline std::string_view text(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The bytes as a regular file in memory, reached by a path as any file: the same descriptor
// is refilled for every input.
class MemoryFile {
  public:
    MemoryFile() : fd_(memfd_create("zbfuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) std::abort();
    }
    ~MemoryFile() { close(fd_); }
    // Fills the file with `bytes` and returns its path.
    std::string hold(std::string_view bytes) {
        if (ftruncate(fd_, 0) != 0 ||
            pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        return "/proc/self/fd/" + std::to_string(fd_);
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Makes a private folder the working folder, for readers of fixed names ("pal.stp").
inline void enter_private_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zbfuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) std::abort();
}

inline void write_file(const std::string& name, std::string_view bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

}  // namespace zbfuzz
