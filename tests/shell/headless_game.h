// A game on the headless device, in a scratch directory that is the current directory for
// the test's lifetime, for calling shell routines directly.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/game.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/platform.h"

namespace zbtest {

class HeadlessGame {
  public:
    HeadlessGame() : old_dir_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbunit-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        pf.set_graphics_mode();
    }
    ~HeadlessGame() {
        std::error_code ignored;
        std::filesystem::current_path(old_dir_, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

  private:
    std::filesystem::path old_dir_, dir_;
    zb::Harness harness_;

  public:
    zb::HeadlessDevice device{harness_, 0};
    zb::Platform pf{device};
    zb::Game g{pf};
};

}  // namespace zbtest
