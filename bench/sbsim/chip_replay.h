// The chip's part of the music on its own: the register writes a tune makes through the FM
// engine, recorded with their chip frames, and the bare emulator replaying them. What the
// driver costs beyond the emulator is measured against this.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sbsim/fm/fm_engine.h"
#include "sbsim/fm/opl_chip.h"
#include "sbsim/protocol/functions.h"

namespace zbbench {

// One thing the music did to the chip, at the chip frame it came at.
struct ChipWrite {
    uint64_t frame;
    bool reset;
    uint8_t reg, value;
};

// The accurate emulator, keeping everything the music does to it.
class RecordingChip final : public sbsim::fm::OplChip {
  public:
    explicit RecordingChip(std::vector<ChipWrite>& writes)
        : chip_(sbsim::fm::make_opl_chip(sbsim::FmEmulator::nuked)), writes_(writes) {}
    void reset() override {
        chip_->reset();
        writes_.push_back({frame_, true, 0, 0});
    }
    void write(uint8_t reg, uint8_t value) override {
        chip_->write(reg, value);
        writes_.push_back({frame_, false, reg, value});
    }
    void generate(int16_t* mono, std::size_t frames) override {
        chip_->generate(mono, frames);
        frame_ += frames;
    }

  private:
    std::unique_ptr<sbsim::fm::OplChip> chip_;
    std::vector<ChipWrite>& writes_;
    uint64_t frame_ = 0;
};

// Starts the loaded tune as the game plays it: at its tempo of 110 per cent, repeating.
inline void play_as_the_game(sbsim::MusicEngine& engine) {
    engine.play();
    engine.set_repeat(65535);
    engine.set_clock_divisor(sbsim::protocol::timer_clock_hz / 105);
}

// The chip's part of playing `seconds` of the tune at the game's tempo, repeated, at `rate`.
inline std::vector<ChipWrite> record_tune(const std::string& cmf, int rate, double seconds) {
    std::vector<ChipWrite> writes;
    auto engine = sbsim::make_fm_engine(rate, std::make_unique<RecordingChip>(writes));
    if (!engine->load(std::vector<uint8_t>(cmf.begin(), cmf.end()))) return {};
    play_as_the_game(*engine);
    const auto block = std::size_t(rate / 100);
    std::vector<float> out(2 * block);
    for (long b = 0; b < long(seconds * 100); ++b) engine->render(out.data(), block);
    return writes;
}

// The bare emulator doing just the chip's part of the tune: each recorded write at its frame,
// the sound between generated, nothing done with it. Past the recording the chip plays on.
class ChipReplay {
  public:
    explicit ChipReplay(const std::vector<ChipWrite>& writes)
        : chip_(sbsim::fm::make_opl_chip(sbsim::FmEmulator::nuked)), writes_(writes) {}
    void render(std::size_t frames) {
        pcm_.resize(frames);
        const uint64_t end = frame_ + frames;
        while (frame_ < end) {
            for (; next_ < writes_.size() && writes_[next_].frame <= frame_; ++next_) {
                const ChipWrite& w = writes_[next_];
                if (w.reset) {
                    chip_->reset();
                } else {
                    chip_->write(w.reg, w.value);
                }
            }
            const uint64_t until =
                next_ < writes_.size() ? std::min(end, writes_[next_].frame) : end;
            chip_->generate(pcm_.data(), until - frame_);
            frame_ = until;
        }
    }

  private:
    std::unique_ptr<sbsim::fm::OplChip> chip_;
    const std::vector<ChipWrite>& writes_;
    std::size_t next_ = 0;
    uint64_t frame_ = 0;
    std::vector<int16_t> pcm_;
};

}  // namespace zbbench
