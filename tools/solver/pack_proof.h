// Proofs that levels can be completed, kept as key scripts.
//
// A level's proof is what the solver found for it: a key script counted from the level's
// first frame (frame k starts in tick k), kept beside the level as NAME.keys. A pack's
// proof, PACK.keys beside PACK.zb, starts the game from the title and completes every level
// of the pack in turn, one section per level headed "# level N from tick T: NAME"; a level's
// keys there are its proof moved on by T, the tick its first frame starts in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/solver/level_search.h"

namespace zb::solver {

// The port of every frame of a level, from its first frame on; the last one holds after.
using Route = std::vector<Port>;

// A route as its changes: from `frame` on the port shows `port`, until the next step. Proofs
// read from files are kept this way, so that a proof costs memory as its text does, whatever
// ticks it names.
struct RouteStep {
    int64_t frame;
    Port port;
    bool operator==(const RouteStep&) const = default;
};
using RouteSteps = std::vector<RouteStep>;

RouteSteps steps_of(const Route& route);

// The title ends with a key; Space on the menu's first line starts the game.
constexpr const char* kStartGame = "150 tap Enter\n162 tap Space\n";

std::string level_proof_text(const Route& route, const std::string& heading);
// False with "LINE: what" when the text is no level proof.
bool parse_level_proof(const std::string& text, RouteSteps& steps, std::string& error);

// Where the runs below can find the game's data: the current folder, then the data folders
// (`given` first, as --data names it); the first place that has the picture and palette is
// the folder to run them in ("" when none has).
std::vector<std::string> game_data_places(const std::string& given);
std::string game_data_folder(const std::vector<std::string>& places);

// Runs the whole game headless from the current folder's data on `script`, with `pack` as
// its levels (a tick limit of `limit`): the tick the first play frame of `level` starts in,
// or -1 when the game never gets there.
int64_t level_start_tick(const std::string& script, int level, int64_t limit,
                         const std::string& pack);

// The number of levels of `pack` the game completes on `script` (all of them when the game
// ends after its last level).
int completed_levels(const std::string& script, const std::string& pack, int64_t limit);

struct PackLevel {
    std::string name;
    RouteSteps steps;
};

// The pack's proof from its levels' proofs, in pack order; false with `error` when a
// proof does not lead the game through its level, or when the levels would run past the
// last tick a key script may name.
bool compose_pack_proof(const std::string& pack, const std::vector<PackLevel>& levels,
                        std::string& script, std::string& error);
// The levels' proofs of a pack's proof; false with "LINE: what" when it is none, or when its
// levels, played one after the other, would run past the last tick a key script may name.
bool split_pack_proof(const std::string& script, std::vector<PackLevel>& levels,
                      std::string& error);

}  // namespace zb::solver
