// A 16-bit PCM stereo WAV file whose header is kept up to date after every write, so that it
// can be read while it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sbsim {

class WavFile {
  public:
    WavFile() = default;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;
    ~WavFile() { close(); }

    bool open(const std::string& path, int rate);
    void write(const float* stereo, std::size_t frames);
    void write_silence(std::size_t frames);
    void close();

  private:
    void write_header();

    std::FILE* file_ = nullptr;
    int rate_ = 0;
    uint64_t frames_ = 0;
};

}  // namespace sbsim
