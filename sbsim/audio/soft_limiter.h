// The last guard before the output: sound up to the knee passes untouched, louder peaks are
// bent smoothly towards full scale instead of being clipped flat.
#pragma once

#include <cstddef>

namespace sbsim {

// Where bending begins. The engines' gains keep the music under it; only an unusually loud
// file or both kinds playing at once reach it.
inline constexpr float limiter_knee = 0.9f;

// Every sample ends within full scale; below the knee it is unchanged.
void soft_limit(float* samples, std::size_t count);

}  // namespace sbsim
