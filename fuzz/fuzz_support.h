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
#include <vector>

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

// Makes a private folder the working folder, for readers of fixed names ("pal.stp"), and
// removes it when the program ends. The arguments that name files or folders (the corpus,
// inputs) are made absolute first, so that a relative one still names what it named; a crash
// input goes where the target was started unless -artifact_prefix says otherwise.
inline void enter_private_folder(int* argc, char*** argv) {
    static std::vector<std::string> kept;
    static std::vector<char*> pointers;
    bool prefix_given = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        std::error_code error;
        if (i > 0 && !arg.empty() && arg[0] != '-' && std::filesystem::exists(arg, error))
            arg = std::filesystem::absolute(arg).string();
        prefix_given = prefix_given || arg.starts_with("-artifact_prefix=");
        kept.push_back(arg);
    }
    if (!prefix_given)
        kept.push_back("-artifact_prefix=" + std::filesystem::current_path().string() + "/");
    for (std::string& arg : kept) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = int(kept.size());
    *argv = pointers.data();

    static std::string folder = (std::filesystem::temp_directory_path() / "zbfuzz-XXXXXX").string();
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) std::abort();
    std::atexit([] {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
        std::filesystem::remove_all(folder, error);
    });
}

inline void write_file(const std::string& name, std::string_view bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

}  // namespace zbfuzz
