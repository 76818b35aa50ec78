#include "tools/solver/state_store.h"

#include <cstring>

namespace zb::solver {

namespace {

constexpr std::size_t kFirstSlots = 1024;

// The slot's place bits come from the hash's low end, the shard from its top: the tag takes
// bits that neither uses.
uint32_t tag_of(uint64_t hash) {
    return uint32_t(hash >> 40) & 0xFF;
}

}  // namespace

StateStore::StateStore(int words) : words_(words), shards_(kShards) {
    for (Shard& s : shards_) s.slots.assign(kFirstSlots, 0);
}

uint64_t StateStore::hash(const uint64_t* key, int words) {
    // Each word folded in with a multiply, then a full avalanche (the finaliser of splitmix64).
    uint64_t h = 0x243F6A8885A308D3ull;
    for (int i = 0; i < words; ++i) {
        h ^= key[i];
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return h;
}

void StateStore::prefetch(uint64_t hash) const {
    const Shard& s = shards_[shard_of(hash)];
    __builtin_prefetch(s.slots.data() + (hash & (s.slots.size() - 1)));
}

StateStore::Insert StateStore::insert(const uint64_t* key, uint64_t hash, Id link, Id& id) {
    Shard& s = shards_[shard_of(hash)];
    const std::size_t bytes = std::size_t(words_) * sizeof(uint64_t);
    const uint32_t tag = tag_of(hash) << kLocalBits;
    std::size_t mask = s.slots.size() - 1;
    std::size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        const uint32_t slot = s.slots[i];
        if (slot == 0) break;
        if ((slot & ~kLocalMask) != tag) continue;
        const Id local = (slot & kLocalMask) - 1;
        if (std::memcmp(s.keys.data() + std::size_t(local) * words_, key, bytes) == 0) {
            id = Id(shard_of(hash)) << kLocalBits | local;
            return Insert::Present;
        }
    }
    const std::size_t local = s.links.size();
    if (local + 1 >= kLocalMask) return Insert::Full;
    if (s.links.size() == s.links.capacity()) {
        // By a quarter at a time: doubling would leave up to half of the arena unused.
        const std::size_t more = local + local / 4 + 1024;
        s.links.reserve(more);
        s.keys.reserve(more * words_);
    }
    s.keys.insert(s.keys.end(), key, key + words_);
    s.links.push_back(link);
    s.slots[i] = tag | uint32_t(local + 1);
    id = Id(shard_of(hash)) << kLocalBits | Id(local);
    // Kept at most 70 % full, so that a miss ends after a few slots.
    if (10 * s.links.size() > 7 * s.slots.size()) grow(s);
    return Insert::Added;
}

void StateStore::grow(Shard& s) {
    std::vector<uint32_t> slots(2 * s.slots.size(), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t local = 0; local < s.links.size(); ++local) {
        const uint64_t h = hash(s.keys.data() + local * words_, words_);
        std::size_t i = h & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = (tag_of(h) << kLocalBits) | uint32_t(local + 1);
    }
    s.slots.swap(slots);
}

std::size_t StateStore::size() const {
    std::size_t n = 0;
    for (const Shard& s : shards_) n += s.links.size();
    return n;
}

std::size_t StateStore::memory_bytes() const {
    std::size_t n = 0;
    for (const Shard& s : shards_) {
        n += s.slots.capacity() * sizeof(uint32_t) + s.keys.capacity() * sizeof(uint64_t) +
             s.links.capacity() * sizeof(Id);
    }
    return n;
}

}  // namespace zb::solver
