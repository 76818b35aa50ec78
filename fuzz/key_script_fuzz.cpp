// Key scripts, as --keys reads them.
#include <vector>

#include "fuzz_support.h"
#include "game/platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<zb::KeyEvent> events;
    std::string error;
    // Only accepted scripts are checked: each event must have a key and a tick from 0 to
    // kLastScriptTick + 1, else the run traps.
    if (zb::parse_key_script(zbfuzz::text(data, size), events, error)) {
        for (const zb::KeyEvent& e : events)
            if (e.tick < 0 || e.tick > zb::kLastScriptTick + 1 || e.key == nullptr)
                __builtin_trap();
    }
    return 0;
}
