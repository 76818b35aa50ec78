// Level proofs and pack proofs as the editor and zb_levels read them back.
#include "fuzz_support.h"
#include "tools/solver/pack_proof.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(zbfuzz::text(data, size));
    std::string error;
    zb::solver::Route route;
    (void)zb::solver::parse_level_proof(text, route, error);
    std::vector<zb::solver::PackLevel> levels;
    (void)zb::solver::split_pack_proof(text, levels, error);
    return 0;
}
