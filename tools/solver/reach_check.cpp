#include "tools/solver/reach_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/numeric.h"

namespace zb::solver {

namespace {

// A rise of speed 10 or less (a jump, the entry, the end of a ride) climbs at most 55 pixels:
// the top of the figure enters at most four rows above the one it started in.
constexpr int kJumpRows = 4;
constexpr int kUnbounded = kJumpRows + 1;  // a boost: every frame on it adds to the rise

// The figure's place as the cells its box covers, with what it may still do: `rows` it may
// still climb into, and whether a horizontal key was pressed (a push-back needs one).
struct Place {
    int column, row;
    int next_column, next_row;  // 1: the box reaches into the next column / row
    int rows;
    int steered;
};

class Level {
  public:
    explicit Level(const Game& g) : g_(g) {
        const LevelsState& lv = g.levels;
        exit_column_ = cell_of(lv.exit_x);
        exit_row_ = cell_of(lv.exit_y);
        for (int c = 0; c < TileMap::kColumns; ++c)
            for (int r = 0; r < TileMap::kRows; ++r) has_lifts_ |= kind(c, r) == CellKind::Lift;
    }

    CellKind kind(int c, int r) const {
        if (c < 0 || r < 0 || c >= TileMap::kColumns || r >= TileMap::kRows) return CellKind::Empty;
        return g_.levels.tile_map.cell_kind[c][r];
    }
    CellExtra extra(int c, int r) const {
        if (c < 0 || r < 0 || c >= TileMap::kColumns || r >= TileMap::kRows)
            return CellExtra::NoExtra;
        return g_.levels.tile_map.cell_extra[c][r];
    }
    bool is_exit(int c, int r) const { return c == exit_column_ && r == exit_row_; }
    // Each test below leans to the side that lets the figure do more: the exit cell, solid
    // until the last boot, counts as open where that lets the figure through, and as solid
    // where that lets it jump.
    bool stops(int c, int r) const { return kind(c, r) == CellKind::Solid && !is_exit(c, r); }
    bool holds_for_jump(int c, int r) const {
        return kind(c, r) == CellKind::Solid || kind(c, r) == CellKind::Ledge;
    }
    bool holds_for_fall(int c, int r) const {
        return (kind(c, r) == CellKind::Solid || kind(c, r) == CellKind::Ledge) && !is_exit(c, r);
    }
    // Drag now, or once its lift or boot is used.
    bool carries_ride(int c, int r) const {
        const CellKind k = kind(c, r);
        return k == CellKind::Drag || k == CellKind::Lift ||
               (k == CellKind::Boot && extra(c, r) == CellExtra::DragUnderBoot);
    }
    bool has_lifts() const { return has_lifts_; }
    bool right_pusher(int c, int r) const { return pusher(g_.levels.right_pushers, c, r, true); }
    bool left_pusher(int c, int r) const { return pusher(g_.levels.left_pushers, c, r, false); }
    int exit_column() const { return exit_column_; }
    int exit_row() const { return exit_row_; }

  private:
    template <typename List>
    bool pusher(const List& list, int c, int r, bool right) const {
        const float count = right ? g_.levels.right_pusher_count : g_.levels.left_pusher_count;
        for (int i = 1; i <= to_whole(count); ++i) {
            if (cell_of(list[i].x) == c && cell_of(list[i].y) == r) return true;
        }
        return false;
    }

    const Game& g_;
    int exit_column_ = 0, exit_row_ = 0;
    bool has_lifts_ = false;
};

// Every place the figure may reach from `seeds`, walking the moves below, each of which
// allows at least what a frame of play can do. A frame moves the box less than a cell each
// way (walking up to 15 pixels, falling up to 10, rising up to 10 unless a boost drives it),
// so its moves are steps that change one of the box's edges by one cell:
// - sideways: into cells that are not solid; through solid ones only while the box already
//   overlaps a solid cell and a key was pressed (the push-back, 5 pixels a frame with no wall
//   test, carries it on);
// - down (a fall; nothing is left to climb): into cells that do not hold the figure, or,
//   with the box's top on a row boundary, into a holding row that has a cell not holding
//   within one step sideways (a figure still falling as it steps over the edge sinks in);
// - up: into cells that are not solid, one row of the climb each, or anywhere after a boost;
// - a pusher's kick: 16 pixels sideways from the cell beside it, with no wall test.
// A place renews the climb where a jump or a ride may start there: a holding cell under
// a box on a row boundary, a cell that carries a ride under it (levels with lifts), a lift
// or a boost overlapped.
class Explorer {
  public:
    explicit Explorer(const Level& level) : lv_(level) {}

    void add(const Place& p) {
        // The figure is drawn 17 pixels square: its top-left pixel stays within x 0 to 303
        // and y 0 to 183, or the next drawing fails.
        if (p.column < 0 || p.column > 18 || p.row < 0 || p.row > 11) return;
        const int i = index(p);
        if (from_ >= 0) moves_.push_back({from_, i});
        if (seen_[i]) return;
        seen_[i] = true;
        places_.push_back(p);
        todo_.push_back(p);
    }

    void run() {
        while (!todo_.empty()) {
            const Place p = todo_.back();
            todo_.pop_back();
            from_ = index(p);
            step(p);
        }
        from_ = -1;
    }

    const std::vector<Place>& places() const { return places_; }
    // Every move made, from place to place (by index()).
    const std::vector<std::pair<int, int>>& moves() const { return moves_; }
    static constexpr int kPlaces = 19 * 13 * 2 * 2 * (kUnbounded + 1) * 2;

    bool box_covers(const Place& p, int c, int r) const {
        return (c == p.column || c == p.column + p.next_column) &&
               (r == p.row || r == p.row + p.next_row);
    }

    static int index(const Place& p) {
        return ((((p.column * 13 + p.row) * 2 + p.next_column) * 2 + p.next_row) *
                    (kUnbounded + 1) +
                p.rows) *
                   2 +
               p.steered;
    }

  private:
    template <typename Test>
    bool any_in_box(const Place& p, Test test) const {
        for (int c = p.column; c <= p.column + p.next_column; ++c)
            for (int r = p.row; r <= p.row + p.next_row; ++r)
                if (test(c, r)) return true;
        return false;
    }
    bool column_stops(int c, const Place& p) const {
        return lv_.stops(c, p.row) || (p.next_row && lv_.stops(c, p.row + 1));
    }
    bool row_stops(int r, const Place& p) const {
        return lv_.stops(p.column, r) || (p.next_column && lv_.stops(p.column + 1, r));
    }
    bool row_holds(int r, const Place& p) const {
        return lv_.holds_for_fall(p.column, r) ||
               (p.next_column && lv_.holds_for_fall(p.column + 1, r));
    }

    void step(Place p) {
        const int below = p.row + 1;
        if (p.next_row == 0 && (lv_.holds_for_jump(p.column, below) ||
                                (p.next_column && lv_.holds_for_jump(p.column + 1, below)))) {
            p.rows = std::max(p.rows, kJumpRows);
        }
        if (lv_.has_lifts() &&
            (lv_.carries_ride(p.column, below) ||
             (p.next_column && lv_.carries_ride(p.column + 1, below)) ||
             any_in_box(p, [&](int c, int r) { return lv_.kind(c, r) == CellKind::Lift; }))) {
            p.rows = std::max(p.rows, kJumpRows);
        }
        if (any_in_box(p, [&](int c, int r) { return lv_.extra(c, r) == CellExtra::Boost; }))
            p.rows = kUnbounded;

        sideways(p);
        down(p);
        up(p);
        if (p.next_column == 0 && p.next_row == 0) {
            if (lv_.right_pusher(p.column - 1, p.row)) add({p.column + 1, p.row, 0, 0, p.rows, 1});
            if (lv_.left_pusher(p.column + 1, p.row)) add({p.column - 1, p.row, 0, 0, p.rows, 1});
        }
    }

    void sideways(const Place& p) {
        const bool drifts =
            p.steered && any_in_box(p, [&](int c, int r) { return lv_.stops(c, r); });
        auto enter = [&](int new_column, Place to) {
            if (!drifts && column_stops(new_column, p)) return;
            to.steered = 1;
            add(to);
        };
        if (p.next_column == 0) {
            enter(p.column + 1, {p.column, p.row, 1, p.next_row, p.rows, 1});
            enter(p.column - 1, {p.column - 1, p.row, 1, p.next_row, p.rows, 1});
        } else {
            add({p.column + 1, p.row, 0, p.next_row, p.rows, 1});
            add({p.column, p.row, 0, p.next_row, p.rows, 1});
            enter(p.column + 2, {p.column + 1, p.row, 1, p.next_row, p.rows, 1});
            enter(p.column - 1, {p.column - 1, p.row, 1, p.next_row, p.rows, 1});
        }
    }

    void down(const Place& p) {
        if (p.next_row == 0) {
            const int r = p.row + 1;
            bool edge = false;
            const int last = std::min(p.column + p.next_column + 1, 19);
            for (int c = std::max(p.column - 1, 0); c <= last; ++c)
                edge |= !lv_.holds_for_fall(c, r);
            if (!row_holds(r, p) || edge) add({p.column, p.row, p.next_column, 1, 0, p.steered});
        } else {
            add({p.column, p.row + 1, p.next_column, 0, 0, p.steered});
            if (!row_holds(p.row + 2, p))
                add({p.column, p.row + 1, p.next_column, 1, 0, p.steered});
        }
    }

    void up(const Place& p) {
        if (p.next_row == 1) add({p.column, p.row, p.next_column, 0, p.rows, p.steered});
        if (p.rows == 0) return;
        if (p.rows != kUnbounded && row_stops(p.row - 1, p)) return;
        const int rows = p.rows == kUnbounded ? kUnbounded : p.rows - 1;
        add({p.column, p.row - 1, p.next_column, 1, rows, p.steered});
    }

    const Level& lv_;
    std::vector<bool> seen_ = std::vector<bool>(kPlaces, false);
    std::vector<Place> places_;
    std::vector<Place> todo_;
    std::vector<std::pair<int, int>> moves_;
    int from_ = -1;
};

Place start_place(const Game& g) {
    const float x = g.shell.player_x, y = g.shell.player_y;
    // The entry rise: speed 7, with the arrows locked until it ends.
    return {cell_of(x), cell_of(y), std::fmod(x, 16.0f) != 0, std::fmod(y, 16.0f) != 0,
            kJumpRows,  0};
}

}  // namespace

std::string Unreachable::text() const {
    const std::string cell = "column " + std::to_string(column) + ", row " + std::to_string(row);
    switch (what) {
        case What::Boot:
            return "impossible: the boot at " + cell + " is out of the figure's reach";
        case What::Exit:
            return "impossible: the exit at " + cell +
                   " is out of the figure's reach after the boots";
        case What::NoExit:
            break;
    }
    return "impossible: the level has no exit";
}

bool ReachMap::at(int column, int row, bool into_next_column, bool into_next_row) const {
    if (column < 0 || row < 0 || column >= kColumns || row >= kRows) return false;
    return seen_[column][row][into_next_column][into_next_row];
}

void ReachMap::mark(int column, int row, bool into_next_column, bool into_next_row) {
    if (column < 0 || row < 0 || column >= kColumns || row >= kRows) return;
    seen_[column][row][into_next_column][into_next_row] = true;
}

bool ReachMap::may_stand_at(float player_x, float player_y) const {
    if (player_x < 0 || player_y < 0) return false;
    return at(cell_of(player_x), cell_of(player_y), std::fmod(player_x, 16.0f) != 0,
              std::fmod(player_y, 16.0f) != 0);
}

ReachMap reachable_places(const Game& g) {
    const Level level(g);
    Explorer from_start(level);
    from_start.add(start_place(g));
    from_start.run();
    ReachMap map;
    for (const Place& p : from_start.places()) map.mark(p.column, p.row, p.next_column, p.next_row);
    return map;
}

GoalDistances::GoalDistances(const Game& g) {
    const Level level(g);
    Explorer from_start(level);
    from_start.add(start_place(g));
    from_start.run();
    std::vector<std::vector<int>> into(Explorer::kPlaces);
    for (const auto& [from, to] : from_start.moves()) into[to].push_back(from);
    std::vector<Place> place_at(Explorer::kPlaces);
    for (const Place& p : from_start.places()) place_at[Explorer::index(p)] = p;

    // Fewest moves from each place to one where `reached` holds, backwards over the moves.
    auto table = [&](auto reached) {
        std::vector<int> moves(Explorer::kPlaces, kFar);
        std::vector<int> queue;
        for (const Place& p : from_start.places()) {
            if (!reached(p)) continue;
            moves[Explorer::index(p)] = 0;
            queue.push_back(Explorer::index(p));
        }
        for (std::size_t q = 0; q < queue.size(); ++q) {
            for (int from : into[queue[q]]) {
                if (moves[from] != kFar) continue;
                moves[from] = moves[queue[q]] + 1;
                queue.push_back(from);
            }
        }
        Table t;
        t.fill(kFar);
        for (const Place& p : from_start.places()) {
            int& best = t[cell_index(p.column, p.row, p.next_column, p.next_row)];
            best = std::min(best, moves[Explorer::index(p)]);
        }
        return t;
    };
    const LevelsState& lv = g.levels;
    boots_.resize(std::size_t(to_whole(lv.boot_count)) + 1);
    for (int k = 1; k <= to_whole(lv.boot_count); ++k) {
        const int c = cell_of(lv.boots[k].x), r = cell_of(lv.boots[k].y);
        boots_[k] = table([&](const Place& p) { return from_start.box_covers(p, c, r); });
    }
    const int ec = level.exit_column(), er = level.exit_row();
    exit_ = table([&](const Place& p) {
        return p.column == ec && p.row == er && p.next_column == 0 && p.next_row == 0;
    });
}

int GoalDistances::cell_index(int column, int row, int next_column, int next_row) {
    return ((column * 13 + row) * 2 + next_column) * 2 + next_row;
}

int GoalDistances::lookup(const Table& t, float x, float y) {
    const int c = cell_of(x), r = cell_of(y);
    if (x < 0 || y < 0 || c > 18 || r > 12) return kFar;
    return t[cell_index(c, r, std::fmod(x, 16.0f) != 0, std::fmod(y, 16.0f) != 0)];
}

int GoalDistances::to_boot(int k, float x, float y) const {
    if (k < 1 || std::size_t(k) >= boots_.size()) return kFar;
    return lookup(boots_[k], x, y);
}

int GoalDistances::to_exit(float x, float y) const {
    return lookup(exit_, x, y);
}

std::optional<Unreachable> find_unreachable(const Game& g) {
    const Level level(g);
    const LevelsState& lv = g.levels;
    const int ec = level.exit_column(), er = level.exit_row();
    if (ec < 1 || ec > 17 || er < 1 || er > 10 || level.kind(ec, er) != CellKind::Solid)
        return Unreachable{Unreachable::What::NoExit};

    Explorer from_start(level);
    from_start.add(start_place(g));
    from_start.run();
    Explorer after_boots(level);
    for (int k = 1; k <= to_whole(lv.boot_count); ++k) {
        const int c = cell_of(lv.boots[k].x), r = cell_of(lv.boots[k].y);
        bool touched = false;
        if (level.kind(c, r) == CellKind::Boot) {
            for (const Place& p : from_start.places()) {
                if (!from_start.box_covers(p, c, r)) continue;
                touched = true;
                after_boots.add(p);  // the last boot may be this one
            }
        }
        if (!touched) return Unreachable{Unreachable::What::Boot, c, r};
    }
    if (lv.boot_count == 0) after_boots.add(start_place(g));
    after_boots.run();
    for (const Place& p : after_boots.places()) {
        if (p.column == ec && p.row == er && p.next_column == 0 && p.next_row == 0)
            return std::nullopt;
    }
    return Unreachable{Unreachable::What::Exit, ec, er};
}

}  // namespace zb::solver
