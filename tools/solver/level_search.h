// A search over the keys of a level, frame by frame, on the real play code: from the state
// build_level leaves, breadth first over the port value of each frame, until a frame walks
// into the open exit. Only what the game's rules read is part of a search state; the screen,
// the score and the random generator are not.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/game.h"

namespace zb::solver {

// What the keyboard port shows during one frame. Neutral is any release code.
enum class Port : uint8_t { Neutral, Right, Left, Up };

struct SearchLimits {
    std::size_t max_states = 20'000'000;
    int max_frames = 3000;
    // A frame's layer of new states beyond this keeps only the ones nearest their next goal
    // (a boot, then the exit): breadth first while it fits, a beam search after that.
    std::size_t beam = 30'000;
};

struct SearchResult {
    std::vector<Port> frames;  // one per frame of the level, the exit frame included
    std::size_t states = 0;    // distinct states seen
};

// Lets another thread follow a search (the states seen so far) and stop it.
struct SearchWatch {
    std::atomic<std::size_t> states{0};
    std::atomic<bool> stop{false};
};

// g holds a level just built by build_level; first_port is what the port shows in the
// level's first frame (left over from before). Returns nothing when no key sequence
// within the limits completes the level, or when `watch` asked it to stop. The search
// leaves g in an unspecified state.
std::optional<SearchResult> solve_level(Game& g, Port first_port, const SearchLimits& limits,
                                        SearchWatch* watch = nullptr);

uint8_t port_value(Port p);

}  // namespace zb::solver
