// One OPL2-compatible chip from libadplug's emulators, generating mono sound at its native
// rate (the chip's 14.318 MHz clock / 288).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sbsim/fm/fm_engine.h"

namespace sbsim::fm {

inline constexpr int opl_native_rate = 49716;

class OplChip {
  public:
    virtual ~OplChip() = default;
    virtual void reset() = 0;
    virtual void write(uint8_t reg, uint8_t value) = 0;
    virtual void generate(int16_t* mono, std::size_t frames) = 0;
};

std::unique_ptr<OplChip> make_opl_chip(FmEmulator which);

}  // namespace sbsim::fm
