// A game on the headless device, in a scratch directory that is the current directory for
// the test's lifetime, for calling shell routines directly.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "game/game.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/key_script.h"
#include "game/platform/platform.h"

namespace zbtest {

class HeadlessGame {
  public:
    // keys: a script in the --keys format, delivered as in a headless run.
    explicit HeadlessGame(std::string_view keys = "")
        : old_dir_(std::filesystem::current_path()), harness_(open_harness(keys)) {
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
    static zb::Harness open_harness(std::string_view keys) {
        zb::HarnessSetup setup;
        std::string error;
        if (!zb::parse_key_script(keys, setup.keys, error)) throw std::runtime_error(error);
        zb::Harness harness;
        if (!harness.open(setup, error)) throw std::runtime_error(error);
        return harness;
    }

    std::filesystem::path old_dir_, dir_;
    zb::Harness harness_;

  public:
    zb::HeadlessDevice device{harness_, 0};
    zb::Platform pf{device};
    zb::Game g{pf};
};

}  // namespace zbtest
