// A search over the keys of a level, frame by frame, on the real play code: from the state
// build_level leaves, breadth first over the port value of each frame, until a frame walks
// into the open exit. Only what the game's rules read is part of a search state (see
// state_codec.h); the screen, the score and the random generator are not.
//
// Each frame's layer of states is played on several threads, each with a game of its own,
// and merged in the layer's order, so the answer and the route do not depend on the number
// of threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"

namespace zb::solver {

// What the keyboard port shows during one frame. Neutral is any release code.
enum class Port : uint8_t { Neutral, Right, Left, Up };

struct SearchLimits {
    std::size_t max_states = 20'000'000;
    int max_frames = 3000;
    // A frame's layer of new states beyond this keeps only the ones nearest their next goal
    // (a boot, then the exit): breadth first while it fits, a beam search after that. The
    // states set aside are played when the beam has none left.
    std::size_t beam = 30'000;
    // No layer is cut to the beam while fewer states than this are stored: a small level is
    // searched whole, which proves its route the fastest, or the level impossible.
    std::size_t breadth_first_states = 0;
    int threads = 0;  // 0: one per core
};

// How a search ended.
enum class SearchEnd {
    Completed,   // `frames` completes the level
    Impossible,  // every state was played on and every way ends: no route exists
    StateLimit,  // max_states reached
    FrameLimit,  // max_frames reached
    Stopped,     // the watch asked it to stop
};

struct SearchResult {
    SearchEnd end = SearchEnd::Stopped;
    std::vector<Port> frames;  // one per frame of the level, the exit frame included
    // The route is the fewest frames possible: no state was set aside before it was found.
    bool fastest = false;
    std::size_t states = 0;        // distinct states stored
    std::size_t played = 0;        // frames played (each one a state expanded)
    int frames_searched = 0;       // layers played
    std::size_t memory_bytes = 0;  // held by the stored states at the end
    double seconds = 0;            // wall time
    int threads = 1;
    bool found() const { return end == SearchEnd::Completed; }
};

// Lets another thread follow a search and stop it.
struct SearchWatch {
    std::atomic<std::size_t> states{0};
    std::atomic<std::size_t> played{0};
    std::atomic<int> frames{0};
    std::atomic<bool> stop{false};
};

// g holds a level just built by build_level; first_port is what the port shows in the
// level's first frame (left over from before). g itself is left as it was: the search plays
// on copies of it.
SearchResult solve_level(const Game& g, Port first_port, const SearchLimits& limits,
                         SearchWatch* watch = nullptr);

uint8_t port_value(Port p);

// "completable, fastest: 75 frames", "impossible: every way ends after 1234 states", ...
std::string describe(const SearchResult& r);

}  // namespace zb::solver
