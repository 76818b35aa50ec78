// A Platform on the headless device, for facility tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/platform/failure.h"
#include "game/platform/headless_device.h"
#include "game/platform/platform.h"
#include "tests/support/read_file.h"

namespace zbtest {

// Gives tests a ready platform and files on disk. HeadlessPlatform opens a harness, builds a
// headless device from it and a platform from that device; a harness that won't open throws, so no
// test runs on a half-built one. ScratchDir keeps a directory of its own that lasts as long as the
// object.
struct HeadlessPlatform {
    explicit HeadlessPlatform(zb::HarnessSetup setup = {}, double clock_start = 0,
                              zb::PlatformSetup platform_setup = {})
        : device(harness_opened(harness, std::move(setup)), clock_start),
          pf(device, std::move(platform_setup)) {}

    static zb::Harness& harness_opened(zb::Harness& h, zb::HarnessSetup setup) {
        std::string error;
        if (!h.open(std::move(setup), error)) throw std::runtime_error(error);
        return h;
    }

    // Declaration order matters: members are built in this order, so the harness exists before
    // harness_opened opens it for the device.
    zb::Harness harness;
    zb::HeadlessDevice device;
    zb::Platform pf;

    uint8_t pixel(int x, int y) const { return pf.screen()[y * zb::kScreenWidth + x]; }
};

// A scratch directory, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbpf-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so pattern holds the real name only after this
        // call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string p = (path_ / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string path(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace zbtest
