#include "tools/solver/level_search.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>

#include "game/numeric.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/keyboard.h"
#include "game/platform/platform.h"
#include "game/platform/scan_codes.h"
#include "game/play/play_loop.h"
#include "tools/solver/reach_check.h"
#include "tools/solver/search_team.h"
#include "tools/solver/state_codec.h"
#include "tools/solver/state_store.h"

namespace zb::solver {

namespace {

constexpr Port kActions[] = {Port::Neutral, Port::Right, Port::Left, Port::Up};
// A unit of work: this many states of a layer, played in order by one thread.
constexpr std::size_t kChunk = 256;
// A layer smaller than this is played by one thread: waking the others would cost more.
constexpr std::size_t kTeamLayer = 1024;
constexpr uint64_t kNoCompletion = std::numeric_limits<uint64_t>::max();

Harness& opened(Harness& h) {
    std::string error;
    h.open({}, error);  // no keys, shots or record: cannot fail
    return h;
}

// A game of its own for each thread, copied from the level just built; its screen, clock
// and random numbers are its own and decide nothing.
struct Worker {
    Harness harness;
    HeadlessDevice device;
    Platform pf;
    Game g;
    explicit Worker(const Game& root) : device(opened(harness), 0), pf(device), g(pf) {
        pf.set_graphics_mode();
        g.shell = root.shell;
        g.assets = root.assets;
        g.levels = root.levels;
        g.play = root.play;
    }
};

void set_port(Game& g, Port p) {
    Keyboard& k = g.pf.keyboard();
    k = Keyboard{};
    const int64_t step = g.pf.clock_step();
    if (p == Port::Neutral) {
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

// Lower is nearer: each boot left weighs more than any way to the next one. The way is the
// reachability check's fewest moves to the nearest boot left (or the exit), which knows walls
// and the height of a jump; pixels as the crow flies tell apart states a move apart.
double distance_to_goal(const Game& g, const GoalDistances& goals) {
    constexpr double kPixels = 1024, kPerBoot = kPixels * 2 * GoalDistances::kFar;
    const LevelsState& lv = g.levels;
    const float x = g.shell.player_x, y = g.shell.player_y;
    auto way = [&](int moves, float gx, float gy) {
        return moves * kPixels + std::min<double>(std::abs(x - gx) + std::abs(y - gy), kPixels - 1);
    };
    if (lv.boots_left < 0) return way(goals.to_exit(x, y), lv.exit_x, lv.exit_y);
    double nearest = kPerBoot;
    for (int k = 1; k <= to_whole(lv.boot_count); ++k) {
        const Boot& b = lv.boots[k];
        if (b.x > 0) nearest = std::min(nearest, way(goals.to_boot(k, x, y), b.x, b.y));
    }
    if (lv.boots_left == 0) nearest = 0;
    return kPerBoot * (lv.boots_left + 1) + nearest;
}

// What one chunk of a layer led to: the new states in the order they were played, and that
// order grouped by shard for the merge.
struct ChunkOut {
    struct Candidate {
        uint64_t hash;
        StateStore::Id link;
        double distance;
    };
    std::vector<Candidate> candidates;
    std::vector<uint64_t> keys;
    std::vector<uint32_t> by_shard;
    std::array<uint32_t, StateStore::kShards + 1> shard_start{};

    void group() {
        std::array<uint32_t, StateStore::kShards + 1> count{};
        for (const Candidate& c : candidates) ++count[StateStore::shard_of(c.hash) + 1];
        for (int s = 0; s < StateStore::kShards; ++s) count[s + 1] += count[s];
        shard_start = count;
        by_shard.resize(candidates.size());
        for (uint32_t i = 0; i < candidates.size(); ++i)
            by_shard[count[StateStore::shard_of(candidates[i].hash)]++] = i;
    }
};

class Search {
  public:
    Search(const Game& root, Port first_port, const SearchLimits& limits, SearchWatch* watch)
        : root_(root),
          first_port_(first_port),
          limits_(limits),
          watch_(watch),
          codec_(root),
          goals_(root),
          words_(codec_.words()),
          store_(words_) {}

    SearchResult run();

  private:
    void play_chunks(Worker& w);
    void play_chunk(Worker& w, std::size_t chunk);
    void merge_shards();
    void merge_shard(int shard);
    void keep_nearest();
    bool take_from_reserve();
    std::vector<Port> route_to(StateStore::Id id, Port last) const;
    void report(std::size_t played);

    const Game& root_;
    Port first_port_;
    SearchLimits limits_;
    SearchWatch* watch_;
    StateCodec codec_;
    GoalDistances goals_;
    int words_;
    StateStore store_;
    std::vector<std::unique_ptr<Worker>> workers_;

    int frame_ = 0;
    std::vector<StateStore::Id> layer_;
    std::vector<ChunkOut> chunks_;
    std::size_t chunk_count_ = 0;
    std::atomic<std::size_t> next_chunk_{0};
    std::atomic<int> next_shard_{0};
    std::atomic<uint64_t> completion_{kNoCompletion};  // 4 x layer index + port, the first
    std::atomic<std::size_t> played_{0};
    std::atomic<bool> full_{false};
    std::array<std::vector<StateStore::Id>, StateStore::kShards> fresh_;
    std::array<std::vector<double>, StateStore::kShards> fresh_distance_;
    std::vector<double> distance_;  // of the layer's states, in the layer's order
    std::vector<std::pair<float, StateStore::Id>> reserve_;  // set aside by the beam
    StateStore::Id root_id_ = 0;
};

void Search::play_chunks(Worker& w) {
    for (;;) {
        const std::size_t c = next_chunk_++;
        if (c >= chunk_count_) return;
        play_chunk(w, c);
    }
}

void Search::play_chunk(Worker& w, std::size_t chunk) {
    ChunkOut& out = chunks_[chunk];
    out.candidates.clear();
    out.keys.clear();
    const std::size_t begin = chunk * kChunk, end = std::min(layer_.size(), begin + kChunk);
    std::array<uint64_t, StateCodec::kMaxWords> key{};
    std::size_t played = 0;
    for (std::size_t i = begin; i < end; ++i) {
        // A completion earlier in the layer decides it; the rest need not be played.
        if (4 * i >= completion_.load(std::memory_order_relaxed)) break;
        if (watch_ && watch_->stop.load(std::memory_order_relaxed)) break;
        const uint64_t* from = store_.key(layer_[i]);
        for (int a = 0; a < 4; ++a) {
            const Port p = kActions[a];
            // The first frame shows what the port held before the level began.
            if (frame_ == 0 && p != first_port_) continue;
            codec_.decode(from, w.g);
            ++played;
            const Outcome o = play_one_frame(w.g, p);
            if (o == Outcome::Lost) continue;
            if (o == Outcome::Completed) {
                uint64_t mine = 4 * i + uint64_t(a);
                uint64_t seen = completion_.load();
                while (mine < seen && !completion_.compare_exchange_weak(seen, mine)) {
                }
                break;
            }
            codec_.encode(w.g, key.data());
            const uint64_t h = StateStore::hash(key.data(), words_);
            out.candidates.push_back(
                {h, StateStore::link(layer_[i], a), distance_to_goal(w.g, goals_)});
            out.keys.insert(out.keys.end(), key.begin(), key.begin() + words_);
        }
    }
    played_ += played;
    out.group();
}

void Search::merge_shards() {
    for (;;) {
        const int s = next_shard_++;
        if (s >= StateStore::kShards) return;
        merge_shard(s);
    }
}

// The chunks in the layer's order: the first of equal new states is the one kept, whichever
// thread played it.
void Search::merge_shard(int shard) {
    std::vector<StateStore::Id>& fresh = fresh_[shard];
    std::vector<double>& distance = fresh_distance_[shard];
    fresh.clear();
    distance.clear();
    constexpr uint32_t kAhead = 8;
    for (std::size_t c = 0; c < chunk_count_; ++c) {
        const ChunkOut& out = chunks_[c];
        const uint32_t first = out.shard_start[shard], last = out.shard_start[shard + 1];
        for (uint32_t j = first; j < last; ++j) {
            if (j + kAhead < last) store_.prefetch(out.candidates[out.by_shard[j + kAhead]].hash);
            const uint32_t i = out.by_shard[j];
            const ChunkOut::Candidate& cand = out.candidates[i];
            StateStore::Id id = 0;
            switch (store_.insert(out.keys.data() + std::size_t(i) * words_, cand.hash, cand.link,
                                  id)) {
                case StateStore::Insert::Added:
                    fresh.push_back(id);
                    distance.push_back(cand.distance);
                    break;
                case StateStore::Insert::Present:
                    break;
                case StateStore::Insert::Full:
                    full_ = true;
                    return;
            }
        }
    }
}

// Keeps `beam` states, shared out evenly among the states of the changeable cells (which
// boots and lifts are used up), nearest first within each share: a lift ridden in vain must
// not crowd out the states that still have it. Ties go to the earlier state of the layer.
void Search::keep_nearest() {
    const std::size_t n = layer_.size();
    std::unordered_map<uint64_t, std::size_t> bucket_of;
    std::vector<std::vector<uint32_t>> buckets;
    for (uint32_t i = 0; i < n; ++i) {
        const auto [it, fresh] =
            bucket_of.emplace(codec_.cells_signature(store_.key(layer_[i])), buckets.size());
        if (fresh) buckets.emplace_back();
        buckets[it->second].push_back(i);
    }
    const std::size_t share = std::max<std::size_t>(limits_.beam / buckets.size(), 1);
    std::vector<uint32_t> kept;
    for (std::vector<uint32_t>& members : buckets) {
        if (members.size() > share) {
            auto nearer = [&](uint32_t a, uint32_t b) {
                return distance_[a] != distance_[b] ? distance_[a] < distance_[b] : a < b;
            };
            std::nth_element(members.begin(), members.begin() + share, members.end(), nearer);
            for (std::size_t k = share; k < members.size(); ++k)
                reserve_.push_back({float(distance_[members[k]]), layer_[members[k]]});
            members.resize(share);
        }
        kept.insert(kept.end(), members.begin(), members.end());
    }
    std::sort(kept.begin(), kept.end());
    std::vector<StateStore::Id> layer(kept.size());
    std::vector<double> distance(kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        layer[k] = layer_[kept[k]];
        distance[k] = distance_[kept[k]];
    }
    layer_ = std::move(layer);
    distance_ = std::move(distance);
}

// The states set aside are played later, nearest first, when the beam has none left: a
// search that runs out of states has then played every state it stored.
bool Search::take_from_reserve() {
    if (reserve_.empty()) return false;
    const std::size_t n = std::min(limits_.beam, reserve_.size());
    const auto first = reserve_.end() - std::ptrdiff_t(n);
    std::nth_element(reserve_.begin(), first, reserve_.end(), std::greater<>());
    std::sort(first, reserve_.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    for (auto it = first; it != reserve_.end(); ++it) {
        layer_.push_back(it->second);
        distance_.push_back(it->first);
    }
    reserve_.erase(first, reserve_.end());
    return true;
}

std::vector<Port> Search::route_to(StateStore::Id id, Port last) const {
    std::vector<Port> frames{last};
    while (id != root_id_) {
        const StateStore::Id link = store_.link_of(id);
        frames.push_back(kActions[StateStore::port_of(link)]);
        id = StateStore::parent_of(link);
    }
    std::reverse(frames.begin(), frames.end());
    return frames;
}

void Search::report(std::size_t played) {
    if (!watch_) return;
    watch_->states = store_.size();
    watch_->played = played;
    watch_->frames = frame_;
}

SearchResult Search::run() {
    const auto t0 = std::chrono::steady_clock::now();
    int threads = limits_.threads > 0 ? limits_.threads : int(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, 64);
    for (int t = 0; t < threads; ++t) workers_.push_back(std::make_unique<Worker>(root_));
    SearchTeam team(threads);

    SearchResult r;
    r.threads = threads;
    bool pruned = false;
    {
        std::array<uint64_t, StateCodec::kMaxWords> key{};
        codec_.encode(workers_[0]->g, key.data());
        StateStore::Id id = 0;
        store_.insert(key.data(), StateStore::hash(key.data(), words_), 0, id);
        root_id_ = id;
        layer_.push_back(id);
        distance_.push_back(0);
    }
    auto finish = [&](SearchEnd end) {
        r.end = end;
        r.states = store_.size();
        r.played = played_;
        r.frames_searched = frame_;
        r.memory_bytes = store_.memory_bytes() + reserve_.capacity() * sizeof(reserve_[0]);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        report(r.played);
        return r;
    };

    for (frame_ = 0; frame_ < limits_.max_frames; ++frame_) {
        chunk_count_ = (layer_.size() + kChunk - 1) / kChunk;
        if (chunks_.size() < chunk_count_) chunks_.resize(chunk_count_);
        next_chunk_ = 0;
        next_shard_ = 0;
        const bool together = layer_.size() >= kTeamLayer;
        team.run(together ? threads : 1, [&](int t) { play_chunks(*workers_[t]); });
        if (watch_ && watch_->stop) return finish(SearchEnd::Stopped);
        if (const uint64_t c = completion_; c != kNoCompletion) {
            r.frames = route_to(layer_[c / 4], kActions[c % 4]);
            r.fastest = !pruned;
            return finish(SearchEnd::Completed);
        }
        team.run(together ? threads : 1, [&](int) { merge_shards(); });
        if (full_) return finish(SearchEnd::StateLimit);

        layer_.clear();
        distance_.clear();
        for (int s = 0; s < StateStore::kShards; ++s) {
            layer_.insert(layer_.end(), fresh_[s].begin(), fresh_[s].end());
            distance_.insert(distance_.end(), fresh_distance_[s].begin(), fresh_distance_[s].end());
        }
        if (layer_.empty() && !take_from_reserve()) {
            ++frame_;
            return finish(SearchEnd::Impossible);
        }
        if (layer_.size() > limits_.beam && store_.size() >= limits_.breadth_first_states) {
            keep_nearest();
            pruned = true;
        }
        report(played_);
        if (store_.size() >= limits_.max_states) {
            ++frame_;
            return finish(SearchEnd::StateLimit);
        }
    }
    return finish(SearchEnd::FrameLimit);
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

SearchResult solve_level(const Game& g, Port first_port, const SearchLimits& limits,
                         SearchWatch* watch) {
    return Search(g, first_port, limits, watch).run();
}

std::string describe(const SearchResult& r) {
    const std::string states = std::to_string(r.states) + " states";
    switch (r.end) {
        case SearchEnd::Completed:
            return r.fastest
                       ? "completable, fastest: " + std::to_string(r.frames.size()) + " frames"
                       : "completable: " + std::to_string(r.frames.size()) +
                             " frames (a route; not proven the fastest)";
        case SearchEnd::Impossible:
            return "impossible: every way ends after " + states;
        case SearchEnd::StateLimit:
            return "no route found within the search limit (" + states + ")";
        case SearchEnd::FrameLimit:
            return "no route found within " + std::to_string(r.frames_searched) + " frames (" +
                   states + ")";
        case SearchEnd::Stopped:
            break;
    }
    return "search stopped after " + states;
}

}  // namespace zb::solver
