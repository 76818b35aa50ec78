/*
 * Puts two AdPlug emulators behind the one OplChip interface, so a caller picks one through
 * make_opl_chip and then resets it, writes registers and pulls samples without knowing which it
 * holds. Both are reset on construction and run at opl_native_rate, so no resampling happens here.
 */
#include "sbsim/fm/opl_chip.h"

#include <adplug/emuopl.h>
extern "C" {
#include <adplug/nukedopl.h>
}

namespace sbsim::fm {

namespace {

class NukedChip final : public OplChip {
  public:
    NukedChip() { reset(); }
    void reset() override { OPL3_Reset(&chip_, opl_native_rate); }
    void write(uint8_t reg, uint8_t value) override { OPL3_WriteReg(&chip_, reg, value); }
    void generate(int16_t* mono, std::size_t frames) override {
        Bit16s pair[2];
        for (std::size_t i = 0; i < frames; ++i) {
            OPL3_Generate(&chip_, pair);
            mono[i] = pair[0];  // in OPL2 mode both sides carry the same sound
        }
    }

  private:
    opl3_chip chip_{};
};

class FastChip final : public OplChip {
  public:
    FastChip() : chip_(opl_native_rate, true, false) { reset(); }
    void reset() override { chip_.init(); }
    void write(uint8_t reg, uint8_t value) override { chip_.write(reg, value); }
    void generate(int16_t* mono, std::size_t frames) override {
        // The emulator takes its count as an int, so long requests go in bounded pieces: 10000
        // frames become 4096, 4096 and 1808.
        while (frames > 0) {
            int n = static_cast<int>(frames > 4096 ? 4096 : frames);
            chip_.update(mono, n);
            mono += n;
            frames -= static_cast<std::size_t>(n);
        }
    }

  private:
    CEmuopl chip_;
};

}  // namespace

std::unique_ptr<OplChip> make_opl_chip(FmEmulator which) {
    if (which == FmEmulator::fast) return std::make_unique<FastChip>();
    return std::make_unique<NukedChip>();
}

}  // namespace sbsim::fm
