// The editor window's layout and colours, for the files of EditorWindow.
#pragma once

#include <filesystem>
#include <string>

#include "editor/level_document.h"
#include "game/platform/platform.h"

namespace zb::editor::layout {

constexpr int kCell = kCellPixels;
constexpr int kBarX = 304;  // right of the frame's wall
// Images are 17 pixels wide, their left column black: drawn a pixel to the left, the bar's
// tiles end at the screen's edge.
constexpr int kBarImageX = kBarX - 1;
constexpr int kBarSlots = 12;
constexpr int kStatusY = 192;  // below the frame's floor
constexpr int kStatusColumns = kScreenWidth / 8;
constexpr int kSheetRows = 23;  // text rows of a sheet, above its hint

inline std::string file_name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace zb::editor::layout
