/*
 * Writes 16-bit stereo PCM behind a 44-byte header that is rewritten after each block, so that its
 * sizes follow the samples written so far. write() and write_silence() append and add to frames_,
 * from which write_header() derives the sizes; without an open file they do nothing. open()
 * completes an earlier file before it starts the next.
 */
#include "sbsim/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sbsim {

namespace {

// Low byte first, as RIFF wants; put32 builds on this, so 48000 (0xBB80) becomes 80 BB 00 00.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The RIFF size counts 36 header bytes plus the data and must fit 32 bits. Past this limit samples
// are still appended, but the sizes in the header stay at the maximum.
constexpr uint64_t max_data_bytes = 0xFFFFFFFFull - 36;

}  // namespace

bool WavFile::open(const std::string& path, int rate) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    rate_ = rate;
    frames_ = 0;
    dither_ = {};
    write_header();
    return true;
}

void WavFile::write_header() {
    uint64_t data = std::min<uint64_t>(frames_ * 4, max_data_bytes);
    std::vector<uint8_t> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    put32(h, static_cast<uint32_t>(36 + data));
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(h, 16);
    put16(h, 1);  // PCM
    put16(h, 2);
    put32(h, static_cast<uint32_t>(rate_));
    put32(h, static_cast<uint32_t>(rate_ * 4));
    put16(h, 4);
    put16(h, 16);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    put32(h, static_cast<uint32_t>(data));
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), file_);
    // The header leaves the position at byte 44, where the next block would overwrite the first
    // samples.
    std::fseek(file_, 0, SEEK_END);
}

void WavFile::write(const float* stereo, std::size_t frames) {
    if (!file_) return;
    std::vector<int16_t> pcm(2 * frames);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const float s = std::clamp(stereo[i], -1.0f, 1.0f);
        if (s == 0) continue;  // digital silence stays silence
        // TPDF dither: the sum of two uniform noises of one step each, so that a quiet tail
        // is heard as itself in soft noise, not as a few distorted steps.
        const double noise = dither_.next() - dither_.next();
        // Clamped again after the noise: a full-scale 32767 plus noise can round to 32768, which
        // int16_t cannot hold.
        pcm[i] = static_cast<int16_t>(
            std::clamp(std::lrint(double(s) * 32767.0 + noise), -32768L, 32767L));
    }
    std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), file_);
    frames_ += frames;
    write_header();
    std::fflush(file_);
}

void WavFile::write_silence(std::size_t frames) {
    if (!file_) return;
    // However long the silence, the buffer holds at most 65536 frames: 150000 go out as 65536,
    // 65536 and 18928.
    const std::vector<int16_t> zeros(2 * std::min<std::size_t>(frames, 65536), 0);
    for (std::size_t left = frames; left > 0;) {
        const std::size_t n = std::min(left, zeros.size() / 2);
        std::fwrite(zeros.data(), sizeof(int16_t), 2 * n, file_);
        left -= n;
    }
    frames_ += frames;
    write_header();
    std::fflush(file_);
}

void WavFile::close() {
    if (!file_) return;
    write_header();
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace sbsim
