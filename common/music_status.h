// What `music` tells the program that ran it, by its exit status. The player itself stays
// silent without a driver (a game running it must not print over its screen), so the game
// is the one that tells the player that its music plays nowhere.
#pragma once

namespace zb {

// No sound driver answered: nothing was played.
inline constexpr int kMusicFoundNoDriver = 3;

}  // namespace zb
