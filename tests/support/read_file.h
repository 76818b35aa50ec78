// The whole of a file a test wrote or reads, its bytes in a string; empty when it cannot be
// read, which the test's comparison of contents then shows.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zbtest {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace zbtest
