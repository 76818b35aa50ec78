// Level proofs and pack proofs as the editor and zb_levels read them back. What a proof
// keeps must follow its text: at most a step per key (a tap is two) and one per level.
#include <algorithm>
#include <cstdlib>

#include "fuzz_support.h"
#include "tools/solver/pack_proof.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(zbfuzz::text(data, size));
    const std::size_t lines = std::size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    std::string error;
    zb::solver::RouteSteps steps;
    if (zb::solver::parse_level_proof(text, steps, error) && steps.size() > 1 + 2 * lines)
        std::abort();
    std::vector<zb::solver::PackLevel> levels;
    if (zb::solver::split_pack_proof(text, levels, error)) {
        std::size_t kept = 0;
        for (const zb::solver::PackLevel& level : levels) kept += level.steps.size();
        if (kept > levels.size() + 2 * lines) std::abort();
    }
    return 0;
}
