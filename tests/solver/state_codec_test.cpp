// The search's state key: two games it calls equal play the same, frame for frame, for any
// ports the search tries; and a key read back into a game gives the same key. The games are
// taken from random plays of every shipped level, and made to differ in exactly what the key
// leaves out: the walking frame, the steer lock after the entry rise, bonuses taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "game/platform/failure.h"
#include "game/play/play_loop.h"
#include "solver_fixture.h"
#include "tools/solver/state_codec.h"

namespace fs = std::filesystem;
using namespace zbtest;
using zb::solver::Port;
using zb::solver::StateCodec;

namespace {

using Key = std::array<uint64_t, StateCodec::kMaxWords>;

// Plays a frame; Continue, LevelEnded, or LeaveGame for a figure that left the screen.
zb::PlayOutcome frame(zb::Game& g, Port p) {
    show_port(g, p);
    try {
        return zb::run_play_frame(g);
    } catch (const zb::RunTimeFailure&) {
        return zb::PlayOutcome::LeaveGame;
    }
}

Key key_of(const StateCodec& codec, const zb::Game& g) {
    Key k{};
    codec.encode(g, k.data());
    return k;
}

void copy_play(const zb::Game& from, zb::Game& to) {
    to.shell = from.shell;
    to.levels = from.levels;
    to.play = from.play;
}

// What the key leaves out, changed: another walking frame, the steer lock set where a frame
// clears it before reading it, every bonus taken.
void vary(zb::Game& g, int how) {
    zb::ShellState& s = g.shell;
    if (s.figure_frame != 4) s.figure_frame = float(1 + (int(s.figure_frame) + how) % 3);
    if (g.play.rise_speed == 0 && how % 2 == 1) g.play.steer_lock = 1;
    for (auto& column : g.levels.tile_map.cell_kind)
        for (zb::CellKind& k : column)
            if (k == zb::CellKind::Bonus && how != 0) k = zb::CellKind::Empty;
}

const Port kPorts[] = {Port::Neutral, Port::Right, Port::Left, Port::Up};

TEST(StateCodec, GamesWithEqualKeysPlayTheSame) {
    std::vector<fs::path> levels;
    for (const auto& e : fs::directory_iterator(ZB_SHIPPED_LEVELS))
        if (e.path().extension() == ".lvl") levels.push_back(e.path());
    std::sort(levels.begin(), levels.end());
    std::mt19937 random(24);
    for (const fs::path& path : levels) {
        SCOPED_TRACE(path.filename().string());
        const std::string item = item_of_file(path.string());
        BuiltLevel walk(item), twin(item);
        const StateCodec codec(walk.game());
        int compared = 0;
        for (int f = 0; f < 400; ++f) {
            // A held key for a few frames at a time, as a player's.
            const Port p = kPorts[(f / 3 + random() % 2) % 4];
            if (frame(walk.game(), p) != zb::PlayOutcome::Continue) {
                copy_play(BuiltLevel(item).game(), walk.game());
                continue;
            }
            if (f % 5 != 0) continue;
            const Key key = key_of(codec, walk.game());
            // Read back: the key of a game made from the key is the key.
            codec.decode(key.data(), twin.game());
            ASSERT_EQ(key_of(codec, twin.game()), key) << "frame " << f;

            // The same ports on the game and on a twin that differs only outside the key.
            zb::Game& a = walk.game();
            BuiltLevel copy(item);
            copy_play(a, copy.game());
            zb::Game& b = twin.game();
            copy_play(a, b);
            vary(b, f % 3);
            ASSERT_EQ(key_of(codec, b), key);
            std::mt19937 ports{unsigned(f)};
            for (int k = 0; k < 40; ++k) {
                const Port q = kPorts[ports() % 4];
                const zb::PlayOutcome oa = frame(copy.game(), q), ob = frame(b, q);
                ASSERT_EQ(oa, ob) << "frame " << f << " + " << k;
                if (oa != zb::PlayOutcome::Continue) break;
                ASSERT_EQ(key_of(codec, copy.game()), key_of(codec, b))
                    << "frame " << f << " + " << k;
            }
            ++compared;
        }
        EXPECT_GT(compared, 10);
    }
}

}  // namespace
