// A 16-bit PCM stereo WAV file whose header is kept up to date after every write, so that it
// can be read while it grows. Sound is dithered to 16 bits; exact silence stays exact.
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

    // A small generator of its own: the same sound gives the same file, run after run.
    struct Noise {
        uint32_t state = 0x9E3779B9u;
        double next() {  // uniform in [0, 1)
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            return state / 4294967296.0;
        }
    };

    std::FILE* file_ = nullptr;
    Noise dither_;
    int rate_ = 0;
    uint64_t frames_ = 0;
};

}  // namespace sbsim
