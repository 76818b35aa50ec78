#include "tools/solver/state_codec.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "game/numeric.h"

namespace zb::solver {

namespace {

// The key's fields, in this order: the figure and the play variables, then one bit per boot
// and per lift (used or not), then each patroller's state and place, then each pusher's timer.
struct Field {
    const char* name;
    int offset, bits;
};
constexpr Field kPlayerX{"player_x", 0, 9};
constexpr Field kPlayerY{"player_y", 0, 8};
constexpr Field kWalkSpeed{"walk_speed", 16, 5};
constexpr Field kRiseSpeed{"rise_speed", 0, 8};
constexpr Field kFallSpeed{"fall_speed", 0, 4};
constexpr Field kRiding{"figure_frame", 0, 1};
constexpr Field kSteerLock{"steer_lock", 0, 1};
constexpr Field kRecoilDir{"recoil_dir", 1, 2};
constexpr Field kLiftState{"lift_state", 0, 2};
constexpr Field kBootsLeft{"boots_left", 1, 6};
constexpr int kScalarBits = 9 + 8 + 5 + 8 + 4 + 1 + 1 + 2 + 2 + 6;
// A patroller's state is one of -2..11; its x moves in steps of 4 from a cell's corner.
constexpr Field kPatrollerState{"patroller state", 2, 4};
constexpr Field kPatrollerStep{"patroller x / 4", 0, 7};
constexpr int kPatrollerBits = 4 + 7;
constexpr Field kPusherTimer{"pusher timer", 0, 3};
constexpr float kRidingFrame = 4;

class BitWriter {
  public:
    explicit BitWriter(uint64_t* words) : words_(words) {}
    void put(uint64_t v, int bits) {
        const int word = pos_ / 64, shift = pos_ % 64;
        words_[word] |= v << shift;
        if (shift + bits > 64) words_[word + 1] |= v >> (64 - shift);
        pos_ += bits;
    }
    void put(const Field& f, float v) {
        const float u = v + float(f.offset);
        if (!(u >= 0 && u < float(1 << f.bits)) || u != std::trunc(u)) {
            throw std::logic_error(std::string("a search state with ") + f.name + " = " +
                                   std::to_string(v) + ", outside the key");
        }
        put(uint64_t(u), f.bits);
    }
    void skip(int bits) { pos_ += bits; }

  private:
    uint64_t* words_;
    int pos_ = 0;
};

class BitReader {
  public:
    explicit BitReader(const uint64_t* words, int pos = 0) : words_(words), pos_(pos) {}
    uint64_t get(int bits) {
        const int word = pos_ / 64, shift = pos_ % 64;
        uint64_t v = words_[word] >> shift;
        if (shift + bits > 64) v |= words_[word + 1] << (64 - shift);
        pos_ += bits;
        return v & ((uint64_t(1) << bits) - 1);
    }
    float get(const Field& f) { return float(get(f.bits)) - float(f.offset); }
    void skip(int bits) { pos_ += bits; }

  private:
    const uint64_t* words_;
    int pos_;
};

}  // namespace

StateCodec::StateCodec(const Game& root) {
    const LevelsState& lv = root.levels;
    const TileMap& map = lv.tile_map;
    boot_x_.assign(std::size_t(to_whole(lv.boot_count)) + 1, 0);
    for (int k = 1; k <= to_whole(lv.boot_count); ++k) {
        const Boot& b = lv.boots[k];
        boot_x_[k] = b.x;
        const int c = cell_of(b.x), r = cell_of(b.y);
        // A boot whose cell another tile made solid can never be collected: nothing to track.
        if (b.x > 0 && map.cell_kind[c][r] == CellKind::Boot)
            boots_.push_back({c, r, CellKind::Boot, map.cell_extra[c][r], k});
    }
    for (int c = 0; c < TileMap::kColumns; ++c) {
        for (int r = 0; r < TileMap::kRows; ++r) {
            if (map.cell_kind[c][r] == CellKind::Lift)
                lifts_.push_back({c, r, CellKind::Lift, map.cell_extra[c][r]});
        }
    }
    exit_column_ = cell_of(lv.exit_x);
    exit_row_ = cell_of(lv.exit_y);
    exit_kind_ = map.cell_kind[exit_column_][exit_row_];
    patrollers_ = int(to_whole(lv.patroller_count));
    right_pushers_ = int(to_whole(lv.right_pusher_count));
    left_pushers_ = int(to_whole(lv.left_pusher_count));
    root_score_ = root.shell.score;
    root_shown_score_ = root.shell.shown_score;
    root_skip_armed_ = root.play.skip_armed;

    cell_bits_at_ = kScalarBits;
    const int bits = kScalarBits + int(boots_.size() + lifts_.size()) +
                     patrollers_ * kPatrollerBits +
                     (right_pushers_ + left_pushers_) * kPusherTimer.bits;
    words_ = (bits + 63) / 64;
    if (words_ > kMaxWords) throw std::logic_error("a level too large for the search's key");
}

void StateCodec::encode(const Game& g, uint64_t* key) const {
    for (int i = 0; i < words_; ++i) key[i] = 0;
    BitWriter w(key);
    const ShellState& s = g.shell;
    const PlayState& p = g.play;
    const LevelsState& lv = g.levels;
    w.put(kPlayerX, s.player_x);
    w.put(kPlayerY, s.player_y);
    w.put(kWalkSpeed, p.walk_speed);
    w.put(kRiseSpeed, p.rise_speed);
    w.put(kFallSpeed, p.fall_speed);
    // Equal: the walking frames 1, 2 and 3. They choose only which image is drawn, the three
    // images are the same size (so the screen's edge treats them alike), and a step keeps a
    // walking frame walking; only frame 4, the ride, is read by the rules.
    w.put(kRiding, s.figure_frame == kRidingFrame ? 1 : 0);
    // Equal: steer_lock 1 and 0 once rise_speed is 0: the next frame clears it before any
    // key is read.
    w.put(kSteerLock, p.rise_speed == 0 ? 0 : p.steer_lock);
    w.put(kRecoilDir, p.recoil_dir);
    w.put(kLiftState, p.lift_state);
    w.put(kBootsLeft, lv.boots_left);
    // Equal: a bonus taken and not taken. A bonus cell acts as an empty one for every rule
    // but the score, so bonuses are not in the key. The exit is open exactly when boots_left
    // is -1 (open_exit sets both), so it is not in the key either.
    const TileMap& map = lv.tile_map;
    for (const TrackedCell& b : boots_) w.put(map.cell_kind[b.column][b.row] != b.kind, 1);
    for (const TrackedCell& l : lifts_) w.put(map.cell_kind[l.column][l.row] != l.kind, 1);
    for (int i = 1; i <= patrollers_; ++i) {
        const Patroller& pt = lv.patrollers[i];
        w.put(kPatrollerState, float(int(pt.state)));
        w.put(kPatrollerStep, pt.x / 4);
    }
    for (int i = 1; i <= right_pushers_; ++i) w.put(kPusherTimer, lv.right_pushers[i].timer);
    for (int i = 1; i <= left_pushers_; ++i) w.put(kPusherTimer, lv.left_pushers[i].timer);
}

void StateCodec::decode(const uint64_t* key, Game& g) const {
    BitReader r(key);
    ShellState& s = g.shell;
    PlayState& p = g.play;
    LevelsState& lv = g.levels;
    s.player_x = r.get(kPlayerX);
    s.player_y = r.get(kPlayerY);
    p.walk_speed = r.get(kWalkSpeed);
    p.rise_speed = r.get(kRiseSpeed);
    p.fall_speed = r.get(kFallSpeed);
    s.figure_frame = r.get(kRiding) == 1 ? kRidingFrame : 1;
    p.steer_lock = r.get(kSteerLock);
    p.recoil_dir = r.get(kRecoilDir);
    p.lift_state = r.get(kLiftState);
    lv.boots_left = r.get(kBootsLeft);
    // What a frame reads but never carries over: no restart pending, no chord half pressed,
    // and a score that cannot grow without bound over millions of frames.
    p.restart_requested = 0;
    p.skip_armed = root_skip_armed_;
    s.score = root_score_;
    s.shown_score = root_shown_score_;
    TileMap& map = lv.tile_map;
    for (const TrackedCell& b : boots_) {
        const bool collected = r.get(1) == 1;
        const bool drag = b.extra == CellExtra::DragUnderBoot;
        map.cell_kind[b.column][b.row] = !collected ? b.kind
                                         : drag     ? CellKind::Drag
                                                    : CellKind::Empty;
        map.cell_extra[b.column][b.row] = collected && drag ? CellExtra::NoExtra : b.extra;
        // The sparkle picks only records with x > 0: a collected boot's record has x = 0.
        lv.boots[b.boot].x = collected ? 0 : boot_x_[b.boot];
    }
    for (const TrackedCell& l : lifts_) {
        map.cell_kind[l.column][l.row] = r.get(1) == 1 ? CellKind::Drag : CellKind::Lift;
    }
    map.cell_kind[exit_column_][exit_row_] = lv.boots_left == -1 ? CellKind::OpenExit : exit_kind_;
    for (int i = 1; i <= patrollers_; ++i) {
        Patroller& pt = lv.patrollers[i];
        pt.state = PatrollerState(int(r.get(kPatrollerState)));
        pt.x = r.get(kPatrollerStep) * 4;
    }
    for (int i = 1; i <= right_pushers_; ++i) lv.right_pushers[i].timer = r.get(kPusherTimer);
    for (int i = 1; i <= left_pushers_; ++i) lv.left_pushers[i].timer = r.get(kPusherTimer);
}

uint64_t StateCodec::cells_signature(const uint64_t* key) const {
    BitReader r(key, cell_bits_at_);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    int left = int(boots_.size() + lifts_.size());
    while (left > 0) {
        const int n = left < 32 ? left : 32;
        h = (h ^ r.get(n)) * 0xBF58476D1CE4E5B9ull;
        left -= n;
    }
    return h ^ (h >> 31);
}

float StateCodec::boots_left(const uint64_t* key) const {
    BitReader r(key, kScalarBits - kBootsLeft.bits);
    return r.get(kBootsLeft);
}

}  // namespace zb::solver
