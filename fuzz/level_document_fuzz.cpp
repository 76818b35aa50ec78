// The editor's level document: a source it reads is written back byte for byte, and after
// edits (tiles that may need legend characters of their own, overlays) the text it writes
// reads again to the same level.
#include "editor/level_document.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(zbfuzz::text(data, size));
    zb::editor::LevelDocument d;
    std::string error;
    if (size == 0 || !zb::editor::LevelDocument::parse("fuzz.lvl", text, d, error)) return 0;
    if (d.text() != text) std::abort();
    for (std::size_t i = 0; i < 12; ++i) {
        const uint8_t a = data[i % size], b = data[(i + 1) % size], c = data[(i + 2) % size];
        d.set_tile(1 + a % 17, 1 + b % 10, c % 42);
        if (c % 5 == 0) d.set_overlay(1 + b % 17, 1 + a % 10, ".1234"[a % 5]);
    }
    zb::editor::LevelDocument again;
    if (!zb::editor::LevelDocument::parse("fuzz.lvl", d.text(), again, error)) std::abort();
    if (again.item() != d.item()) std::abort();
    return 0;
}
