// A whole headless game, from the title on, on a level pack and a key script of the input's
// (the pack, a line "--", the script). The game may only end the ways it ends: the tick
// limit, the end of the program, or its one error exit; every trace line is one JSON object.
#include <sstream>

#include "fuzz_support.h"
#include "game/file_names.h"
#include "game/game.h"
#include "game/platform/device.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/key_script.h"
#include "game/shell/exits.h"
#include "game/shell/startup.h"
#include "json_check.h"

namespace {

// Long enough for the title, the menu and a few hundred frames of play.
constexpr int64_t kTickLimit = 2500;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zbfuzz::enter_private_folder(argc, argv);
    for (const char* name : {zb::kPictureFile, zb::kPaletteFile}) {
        std::ifstream in(std::string(ZB_RUN_DIR) + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in) std::abort();
        zbfuzz::write_file(name, bytes.str());
    }
    zbfuzz::write_file(zb::kSetupFile, "01zabrik.cmf\r\n");  // no music
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input = zbfuzz::text(data, size);
    const std::size_t cut = input.find("\n--\n");
    if (cut == std::string_view::npos) return 0;
    zbfuzz::write_file(zb::kLevelsFile, input.substr(0, cut + 1));

    zb::HarnessSetup keys;
    std::string error;
    if (!zb::parse_key_script(input.substr(cut + 4), keys.keys, error)) return 0;
    keys.tick_limit = kTickLimit;
    zb::Harness harness;
    if (!harness.open(std::move(keys), error)) return 0;
    zb::HeadlessDevice device(harness, 0);
    std::ostringstream trace;
    zb::PlatformSetup setup;
    setup.trace = &trace;
    {
        zb::Platform platform(device, setup);
        zb::Game game(platform);
        try {
            zb::run_start_up_sequence(game);
        } catch (const zb::RunStopped&) {
        } catch (const zb::ProgramEnded&) {
        } catch (const zb::RunTimeFailure&) {
        }
    }
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);)
        if (line.empty() || line[0] != '{' || !zbfuzz::JsonCheck::is_json(line)) std::abort();
    return 0;
}
