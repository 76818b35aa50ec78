// Can the figure get there at all? A quick look at a level's cells, before any search, that
// names a boot or an exit out of the figure's reach. It over-approximates everything the
// figure can do (walking, falling, jumping, lifts, boosts, pushers' kicks, the push-back out
// of a solid cell), so it never calls a completable level impossible; a level it lets
// through may still be impossible, and then the search says so.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"

namespace zb::solver {

struct Unreachable {
    enum class What { Boot, Exit, NoExit } what;
    int column = 0, row = 0;
    // "impossible: the boot at column 5, row 3 is out of the figure's reach"
    std::string text() const;
};

// The places the figure may ever take in a level, as the cells its 16 x 16 box covers: the
// cell of its top-left pixel, and whether it reaches into the next column and the next row.
class ReachMap {
  public:
    bool may_stand_at(float player_x, float player_y) const;
    bool at(int column, int row, bool into_next_column, bool into_next_row) const;
    void mark(int column, int row, bool into_next_column, bool into_next_row);

  private:
    static constexpr int kColumns = 19, kRows = 13;
    bool seen_[kColumns][kRows][2][2] = {};
};

// The fewest moves of the check above from the figure's place to each boot and to the exit:
// a measure of how far a goal is that knows walls, drops and the height of a jump, for the
// search to keep the states nearest their goal. kFar where the check finds no way.
class GoalDistances {
  public:
    static constexpr int kFar = 1 << 14;
    explicit GoalDistances(const Game& g);
    int to_boot(int boot_record, float player_x, float player_y) const;
    int to_exit(float player_x, float player_y) const;

  private:
    using Table = std::array<int, 19 * 13 * 2 * 2>;
    static int cell_index(int column, int row, int next_column, int next_row);
    static int lookup(const Table& t, float x, float y);
    std::vector<Table> boots_;  // by boots record
    Table exit_{};
};

// g holds a level just built by build_level.
ReachMap reachable_places(const Game& g);
std::optional<Unreachable> find_unreachable(const Game& g);

}  // namespace zb::solver
