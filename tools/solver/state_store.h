// The search's states, each stored once: an open-addressing hash set of fixed-size keys in 64
// shards, each with a flat arena of keys and one packed parent link per state. A state's
// shard is fixed by its hash, so threads can fill different shards at the same time.
#pragma once

#include <cstdint>
#include <vector>

namespace zb::solver {

class StateStore {
  public:
    static constexpr int kShardBits = 6;
    static constexpr int kShards = 1 << kShardBits;
    static constexpr int kLocalBits = 24;  // states per shard: up to 2^24 - 1
    // A state's id: its shard, then its place there. A link: the parent's id, then the port
    // that led from it (2 bits).
    using Id = uint32_t;
    static constexpr Id link(Id parent, int port) { return parent << 2 | Id(port); }
    static constexpr Id parent_of(Id link) { return link >> 2; }
    static constexpr int port_of(Id link) { return int(link & 3); }

    explicit StateStore(int words);

    static uint64_t hash(const uint64_t* key, int words);
    static int shard_of(uint64_t hash) { return int(hash >> (64 - kShardBits)); }

    enum class Insert { Added, Present, Full };
    // Only one thread at a time per shard (the shard of `hash`).
    Insert insert(const uint64_t* key, uint64_t hash, Id link, Id& id);
    void prefetch(uint64_t hash) const;

    const uint64_t* key(Id id) const {
        const Shard& s = shards_[id >> kLocalBits];
        return s.keys.data() + std::size_t(id & kLocalMask) * std::size_t(words_);
    }
    Id link_of(Id id) const { return shards_[id >> kLocalBits].links[id & kLocalMask]; }
    std::size_t size() const;
    std::size_t memory_bytes() const;

  private:
    static constexpr Id kLocalMask = (Id(1) << kLocalBits) - 1;
    struct Shard {
        // 0: empty; else the state's place + 1 (low 24 bits) and 8 bits of its hash.
        std::vector<uint32_t> slots;
        std::vector<uint64_t> keys;
        std::vector<Id> links;
    };
    void grow(Shard& s);

    int words_;
    std::vector<Shard> shards_;
};

}  // namespace zb::solver
