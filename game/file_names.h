// The files the game opens by name. Start-up finds each of them before anything is shown.
#pragma once

namespace zb {

inline constexpr const char* kPictureFile = "zbla.pix";
inline constexpr const char* kPaletteFile = "pal.stp";
inline constexpr const char* kLevelsFile = "levels.zb";
inline constexpr const char* kSetupFile = "setup.zb";  // per user: the player's settings

}  // namespace zb
