// A search state: what the play rules read of a level in play, packed into a few 64-bit
// words whose number is fixed per level. Everything else of the game (the screen, the score,
// the sparkle, the random generator, the clock) never decides where the figure goes, so two
// games with the same key play the same for every key sequence.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"

namespace zb::solver {

class StateCodec {
  public:
    // Enough for the largest lists a level may hold (50 patrollers, 40 pushers, 50 boots).
    static constexpr int kMaxWords = 16;

    // `root` holds a level just built; its lists and cells fix the key's layout.
    explicit StateCodec(const Game& root);

    int words() const { return words_; }
    // Throws std::logic_error when a value lies outside the key's ranges, which play never
    // produces: a wrong key would merge states that differ.
    void encode(const Game& g, uint64_t* key) const;
    // Sets every variable the rules read from the key, the rest as the root had them.
    void decode(const uint64_t* key, Game& g) const;
    // Which boots and lifts are used: a hash of that part of the key.
    uint64_t cells_signature(const uint64_t* key) const;
    float boots_left(const uint64_t* key) const;

  private:
    struct TrackedCell {
        int column, row;
        CellKind kind;    // at the level's start
        CellExtra extra;  // at the level's start
        int boot = 0;     // its boots record, for a boot
    };

    int words_ = 1;
    int cell_bits_at_ = 0;  // the first bit of the boots and lifts
    std::vector<TrackedCell> boots_, lifts_;
    int exit_column_ = 0, exit_row_ = 0;
    CellKind exit_kind_ = CellKind::Solid;
    int patrollers_ = 0, right_pushers_ = 0, left_pushers_ = 0;
    float root_score_ = 0, root_shown_score_ = 0, root_skip_armed_ = 0;
    std::vector<float> boot_x_;  // index k: x of boots record k at the start
};

}  // namespace zb::solver
