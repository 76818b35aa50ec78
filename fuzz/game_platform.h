// For the targets of the game's readers: one platform on the headless device, and a data file
// of a fixed name read by a game routine through it, its failures taken as the game takes them.
#pragma once

#include <string_view>

#include "fuzz_support.h"
#include "game/game.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/platform.h"

namespace zbfuzz {

inline zb::Platform& headless_platform() {
    static zb::Harness harness;
    static zb::HeadlessDevice device(harness, 0);
    static zb::Platform platform(device);
    return platform;
}

// Writes `bytes` as `name` in the working folder and hands a fresh game to `read`.
template <class Read>
void read_data_file(const char* name, std::string_view bytes, Read read) {
    write_file(name, bytes);
    zb::Game game(headless_platform());
    try {
        read(game);
    } catch (const zb::RunTimeFailure&) {
    }
    headless_platform().close_all_files();
}

}  // namespace zbfuzz
