/*
 * Searches for the port values, one per frame, that complete a level, by running the game's own
 * play frame on every candidate. The search goes breadth first: each layer holds the states
 * reachable after the same number of frames, packed into strings by StateCodec. States met before
 * are dropped, and a layer that outgrows the beam is thinned by keep_nearest. Each new state gets
 * a node pointing to its parent, so the winning sequence is read backwards from the last frame.
 */
#include "tools/solver/level_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "game/numeric.h"
#include "game/platform/failure.h"
#include "game/platform/keyboard.h"
#include "game/platform/platform.h"
#include "game/platform/scan_codes.h"
#include "game/play/play_loop.h"

namespace zb::solver {

namespace {

// Tried in this order; when two ports lead to the same state, the earlier one is recorded.
constexpr Port kActions[] = {Port::Neutral, Port::Right, Port::Left, Port::Up};

// Cells the play code can change: boots, bonuses, lifts and the exit.
struct Changeable {
    int column, row;
};

// Packs what changes during play into a short string and unpacks it again. Everything else comes
// from the copies taken at construction, so a codec fits only the level it was built from. Two
// states with equal strings count as one to the search.
class StateCodec {
  public:
    explicit StateCodec(const Game& g) : shell_(g.shell), levels_(g.levels), play_(g.play) {
        const TileMap& map = levels_.tile_map;
        for (int c = 0; c < TileMap::kColumns; ++c) {
            for (int r = 0; r < TileMap::kRows; ++r) {
                CellKind k = map.cell_kind[c][r];
                // The exit is found by its position, so it is included whatever kind its cell has
                // now.
                bool exit = c == cell_of(levels_.exit_x) && r == cell_of(levels_.exit_y);
                if (k == CellKind::Boot || k == CellKind::Bonus || k == CellKind::Lift || exit) {
                    cells_.push_back({c, r});
                }
            }
        }
    }

    // The layout is ten player values, two bytes per changeable cell, then patrollers, right
    // pushers and left pushers. decode reads by position alone, so both must change together.
    std::string encode(const Game& g) const {
        std::string s;
        auto put = [&s](float v) {
            // Values are stored as 16-bit whole numbers: a fraction does not survive the round
            // trip, and a value outside that range would not either.
            int16_t w = static_cast<int16_t>(to_whole(v));
            s.append(reinterpret_cast<const char*>(&w), sizeof w);
        };
        const ShellState& sh = g.shell;
        const PlayState& p = g.play;
        for (float v :
             {sh.player_x, sh.player_y, sh.figure_frame, p.walk_speed, p.rise_speed, p.fall_speed,
              p.steer_lock, p.recoil_dir, p.lift_state, g.levels.boots_left}) {
            put(v);
        }
        for (const Changeable& c : cells_) {
            s.push_back(static_cast<char>(g.levels.tile_map.cell_kind[c.column][c.row]));
            s.push_back(static_cast<char>(g.levels.tile_map.cell_extra[c.column][c.row]));
        }
        // The counts come from the copy taken at construction, so every string of one search has
        // the same length. Entries are numbered from 1.
        for (int i = 1; i <= to_whole(levels_.patroller_count); ++i) {
            put(float(g.levels.patrollers[i].state));
            put(g.levels.patrollers[i].x);
        }
        for (int i = 1; i <= to_whole(levels_.right_pusher_count); ++i) {
            put(g.levels.right_pushers[i].timer);
        }
        for (int i = 1; i <= to_whole(levels_.left_pusher_count); ++i) {
            put(g.levels.left_pushers[i].timer);
        }
        return s;
    }

    // Restores the three copies first, so that nothing left by the previous trial remains in them,
    // then lays the packed values on top. Other members of g are not touched.
    void decode(const std::string& s, Game& g) const {
        g.shell = shell_;
        g.levels = levels_;
        g.play = play_;
        size_t pos = 0;
        auto get = [&s, &pos]() {
            int16_t w;
            s.copy(reinterpret_cast<char*>(&w), sizeof w, pos);
            pos += sizeof w;
            return static_cast<float>(w);
        };
        ShellState& sh = g.shell;
        PlayState& p = g.play;
        for (float* v :
             {&sh.player_x, &sh.player_y, &sh.figure_frame, &p.walk_speed, &p.rise_speed,
              &p.fall_speed, &p.steer_lock, &p.recoil_dir, &p.lift_state, &g.levels.boots_left}) {
            *v = get();
        }
        for (const Changeable& c : cells_) {
            g.levels.tile_map.cell_kind[c.column][c.row] = static_cast<CellKind>(s[pos++]);
            g.levels.tile_map.cell_extra[c.column][c.row] = static_cast<CellExtra>(s[pos++]);
        }
        // A boot record is collected exactly when its cell no longer holds a boot.
        for (int k = 1; k <= to_whole(levels_.boot_count); ++k) {
            Boot& b = g.levels.boots[k];
            // The starting map is checked too, so a record whose cell held no boot at the start is
            // left alone. The zero x makes distance_to_goal pass over the boot.
            if (levels_.tile_map.cell_kind[cell_of(b.x)][cell_of(b.y)] == CellKind::Boot &&
                g.levels.tile_map.cell_kind[cell_of(b.x)][cell_of(b.y)] != CellKind::Boot) {
                b.x = 0;
            }
        }
        for (int i = 1; i <= to_whole(levels_.patroller_count); ++i) {
            g.levels.patrollers[i].state = PatrollerState(int(get()));
            g.levels.patrollers[i].x = get();
        }
        for (int i = 1; i <= to_whole(levels_.right_pusher_count); ++i) {
            g.levels.right_pushers[i].timer = get();
        }
        for (int i = 1; i <= to_whole(levels_.left_pusher_count); ++i) {
            g.levels.left_pushers[i].timer = get();
        }
    }

    // The part of an encoded state that holds the changeable cells.
    std::string cells_part(const std::string& s) const {
        // With three changeable cells this is bytes 20 to 25.
        return s.substr(kPlayerBytes, 2 * cells_.size());
    }

  private:
    // Must match the number of values at the head of encode, or cells_part would cut in the wrong
    // place.
    static constexpr std::size_t kPlayerBytes = 10 * sizeof(int16_t);
    ShellState shell_;
    LevelsState levels_;
    PlayState play_;
    std::vector<Changeable> cells_;
};

void set_port(Game& g, Port p) {
    Keyboard& k = g.pf.keyboard();
    // A new keyboard for each trial keeps keys held on one branch from leaking into another.
    k = Keyboard{};
    int64_t step = g.pf.clock_step();
    if (p == Port::Neutral) {
        // Neutral is made by pressing and releasing a key, so the port is left with a release
        // code, as port_value gives for it.
        k.press(kScanRight, 0, step);
        k.release(kScanRight);
    } else {
        k.press(port_value(p), 0, step);
    }
}

enum class Outcome { Goes, Completed, Lost };

Outcome play_one_frame(Game& g, Port p) {
    set_port(g, p);
    try {
        switch (run_play_frame(g)) {
            case PlayOutcome::Continue:
                return Outcome::Goes;
            case PlayOutcome::LevelEnded:
                // A level also ends when a restart is asked for, and that counts as a loss.
                return g.play.restart_requested == 0 ? Outcome::Completed : Outcome::Lost;
            case PlayOutcome::LeaveGame:
                break;  // no port the search tries is F10
        }
        return Outcome::Lost;
    } catch (const RunTimeFailure&) {
        return Outcome::Lost;  // the figure left the screen
    }
}

// One step of a path: the port played in a frame and the index in nodes of the state it was played
// from, or -1 for the root.
struct Node {
    int32_t parent;
    Port port;
};

// Lower is nearer: each boot left weighs more than crossing the playfield.
float distance_to_goal(const Game& g) {
    const LevelsState& lv = g.levels;
    float x = g.shell.player_x, y = g.shell.player_y;
    // Scores fall in stages: boots_left 1 with a boot 40 away gives 2040, boots_left 0 gives 1000,
    // and below zero only the distance to the exit counts.
    if (lv.boots_left < 0) return std::abs(x - lv.exit_x) + std::abs(y - lv.exit_y);
    float nearest = 1e9f;
    for (int k = 1; k <= to_whole(lv.boot_count); ++k) {
        const Boot& b = lv.boots[k];
        if (b.x > 0) nearest = std::min(nearest, std::abs(x - b.x) + std::abs(y - b.y));
    }
    if (lv.boots_left == 0) nearest = 0;
    return 1000 * (lv.boots_left + 1) + nearest;
}

// Keeps `keep` states, shared out evenly among the states of the changeable cells (which
// boots, bonuses and lifts are used up), nearest first within each share: a lift ridden in
// vain must not crowd out the states that still have it.
void keep_nearest(std::vector<std::string>& states, std::vector<int32_t>& ids,
                  const std::vector<float>& distance, const StateCodec& codec, std::size_t keep) {
    std::map<std::string, std::vector<std::size_t>> buckets;
    for (std::size_t i = 0; i < states.size(); ++i)
        buckets[codec.cells_part(states[i])].push_back(i);
    if (buckets.empty()) return;
    // Keeping 1000 over 3 buckets gives 333 each. The minimum of one means that more buckets than
    // `keep` yield more states than asked for. Room left by a small bucket is not handed to the
    // others.
    std::size_t share = std::max<std::size_t>(keep / buckets.size(), 1);
    std::vector<std::string> kept_states;
    std::vector<int32_t> kept_ids;
    for (auto& [cells, members] : buckets) {
        if (members.size() > share) {
            // Only the split matters, so the members are partitioned around the share and not
            // fully sorted.
            std::nth_element(
                members.begin(), members.begin() + share, members.end(),
                [&](std::size_t a, std::size_t b) { return distance[a] < distance[b]; });
            members.resize(share);
        }
        for (std::size_t i : members) {
            // Each index sits in exactly one bucket, so no state is moved twice. The distances are
            // not thinned along with the states.
            kept_states.push_back(std::move(states[i]));
            kept_ids.push_back(ids[i]);
        }
    }
    states = std::move(kept_states);
    ids = std::move(kept_ids);
}

}  // namespace

uint8_t port_value(Port p) {
    switch (p) {
        case Port::Right:
            return kScanRight;
        case Port::Left:
            return kScanLeft;
        case Port::Up:
            return kScanUp;
        case Port::Neutral:
            break;
    }
    return kScanRight | kScanReleased;
}

// Expects g at the start of the level and leaves it in whatever state was tried last. The result
// is empty when a limit is reached, the watch asks to stop, or no state is left to extend.
std::optional<SearchResult> solve_level(Game& g, Port first_port, const SearchLimits& limits,
                                        SearchWatch* watch) {
    StateCodec codec(g);
    std::vector<Node> nodes;
    std::vector<std::string> layer, next;
    std::vector<int32_t> layer_ids, next_ids;
    std::vector<float> next_distance;
    // Maps each state to its node index. States cut by the beam stay here too, so they are not
    // taken up again later.
    std::unordered_map<std::string, int32_t> seen;

    // Walks from the last frame to the root, then reverses. If Right led to node 3, Up from there
    // to node 8, and Left completes the level, the list is Left, Up, Right, Neutral; dropping the
    // placeholder and reversing gives Right, Up, Left.
    auto finish = [&](int32_t id, Port last) {
        SearchResult r;
        r.frames.push_back(last);
        for (int32_t n = id; n >= 0; n = nodes[n].parent) r.frames.push_back(nodes[n].port);
        r.frames.pop_back();  // the root's placeholder
        std::reverse(r.frames.begin(), r.frames.end());
        r.states = seen.size();
        return r;
    };

    std::string root = codec.encode(g);
    nodes.push_back({-1, Port::Neutral});
    seen.emplace(root, 0);
    layer.push_back(root);
    layer_ids.push_back(0);

    // All states in a layer are equally many frames old, so the first completion found is the
    // shortest among the paths kept.
    for (int frame = 0; frame < limits.max_frames && !layer.empty(); ++frame) {
        next.clear();
        next_ids.clear();
        next_distance.clear();
        for (size_t i = 0; i < layer.size(); ++i) {
            // The first frame shows what the port held before the level began.
            for (Port p : kActions) {
                if (frame == 0 && p != first_port) continue;
                // Needed before every port, since the previous trial has already moved g on.
                codec.decode(layer[i], g);
                Outcome o = play_one_frame(g, p);
                if (o == Outcome::Completed) return finish(layer_ids[i], p);
                if (o == Outcome::Lost) continue;
                std::string key = codec.encode(g);
                // The index is taken before the node is added, so it is the one the push below
                // fills. A known state keeps its first node and so its earliest path.
                auto [it, fresh] = seen.emplace(std::move(key), int32_t(nodes.size()));
                if (!fresh) continue;
                nodes.push_back({layer_ids[i], p});
                next.push_back(it->first);
                next_ids.push_back(it->second);
                next_distance.push_back(distance_to_goal(g));
                if (seen.size() >= limits.max_states) {
                    std::fprintf(stderr, "state limit reached in frame %d\n", frame);
                    return std::nullopt;
                }
            }
        }
        if (std::getenv("ZB_SOLVE_DEBUG") && frame % 25 == 0 && !next_distance.empty()) {
            size_t best = std::min_element(next_distance.begin(), next_distance.end()) -
                          next_distance.begin();
            // Overwriting g here does no harm to the search, because each trial starts with its
            // own decode.
            codec.decode(next[best], g);
            std::fprintf(stderr, "frame %d: %zu new, nearest %.0f at (%g, %g), lift %g, boots",
                         frame, next.size(), next_distance[best], g.shell.player_x,
                         g.shell.player_y, g.play.lift_state);
            for (int k = 1; k <= to_whole(g.levels.boot_count); ++k) {
                std::fprintf(stderr, " (%g, %g)", g.levels.boots[k].x, g.levels.boots[k].y);
            }
            std::fprintf(stderr, "\n");
        }
        // The watch is looked at once per frame, so a stop takes effect only when the current
        // layer is finished.
        if (watch) {
            watch->states = seen.size();
            if (watch->stop) return std::nullopt;
        }
        // After this next_distance no longer lines up with next; it is cleared before its next
        // use.
        if (next.size() > limits.beam)
            keep_nearest(next, next_ids, next_distance, codec, limits.beam);
        std::swap(layer, next);
        std::swap(layer_ids, next_ids);
    }
    std::fprintf(stderr, "%s after %zu states\n", layer.empty() ? "every way ends" : "frame limit",
                 seen.size());
    return std::nullopt;
}

}  // namespace zb::solver
