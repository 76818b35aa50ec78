// The levels opened last, newest first: $XDG_STATE_HOME/zabrik/recent-levels, a path a line.
#pragma once

#include <string>
#include <vector>

namespace zb::editor {

constexpr std::size_t kRecentFiles = 10;

// Nothing when there is no list (or no home folder).
std::vector<std::string> recent_files();
// `path` first, once; the oldest beyond kRecentFiles go. False with `error` when the list
// cannot be written (the editor works on without it).
bool note_recent_file(const std::string& path, std::string& error);

}  // namespace zb::editor
