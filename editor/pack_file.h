// Level packs as the editor writes them: PACK.zb, the levels the game reads, and beside it
// PACK.keys, the pack's proof (see tools/solver/pack_proof.h). A level goes in with its
// route; the whole pack's proof is played through before anything is written.
#pragma once

#include <string>
#include <vector>

#include "tools/solver/pack_proof.h"

namespace zb::editor {

// PACK.keys beside PACK.zb; a level's own proof is named the same way beside the level.
std::string proof_path(const std::string& file);

// The name a level goes by in a pack's proof: its path from the pack's folder without the
// extension ("castle" beside the pack, "../old/castle" elsewhere), so that levels of one file
// name from two folders stay two levels.
std::string pack_level_name(const std::string& pack, const std::string& level);

// A pack's levels as the game reads them and their proofs, in pack order.
struct PackContents {
    std::vector<std::string> items;
    std::vector<solver::PackLevel> levels;
};
// Nothing when the pack is not there; false with `error` when it cannot be read or its
// proof does not prove every level.
bool read_pack(const std::string& pack, PackContents& out, std::string& error);
// The pack's proof is played through before either file is written.
bool write_pack(const std::string& pack, const PackContents& contents, std::string& error);

// In place of the pack's level called `name` (`replaced` true), else after its last level;
// `position` (from 1) tells where it went. False with `error`, the pack untouched, when the
// pack has levels without a proof or the proof does not play through.
bool save_into_pack(const std::string& pack, const std::string& name, const std::string& item,
                    const solver::RouteSteps& steps, int& position, bool& replaced,
                    std::string& error);

}  // namespace zb::editor
