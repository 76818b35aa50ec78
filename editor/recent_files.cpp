/*
 * Keeps the list of recent levels as a small text file in the user's state folder.
 * note_recent_file reads the list through recent_files, moves the path to the front and writes the
 * whole list again.
 */
#include "editor/recent_files.h"

#include <algorithm>
#include <sstream>

#include "common/regular_file.h"
#include "common/xdg_dirs.h"
#include "editor/edit_session.h"

namespace zb::editor {

namespace {

std::string list_folder() {
    const std::string state = xdg::state_home();
    return state.empty() ? "" : state + "/zabrik";
}

}  // namespace

// A missing or unreadable list gives an empty one, and the reason is dropped.
std::vector<std::string> recent_files() {
    std::vector<std::string> out;
    const std::string folder = list_folder();
    std::string text, error;
    if (folder.empty() || !files::read_regular_file(folder + "/recent-levels", text, error))
        return out;
    std::istringstream in(text);
    // Blank and repeated lines are skipped without counting towards the limit.
    for (std::string line; std::getline(in, line) && out.size() < kRecentFiles;)
        if (!line.empty() && std::find(out.begin(), out.end(), line) == out.end())
            out.push_back(line);
    return out;
}

bool note_recent_file(const std::string& path, std::string& error) {
    const std::string folder = list_folder();
    if (folder.empty()) {
        error = "no home folder for the list of recent levels";
        return false;
    }
    // A path with a line end in it cannot be a line of the list.
    if (path.find('\n') != std::string::npos) return true;
    std::vector<std::string> list = recent_files();
    // Taken out before it is put in front, so that a path opened again moves up instead of
    // standing twice.
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > kRecentFiles) list.resize(kRecentFiles);
    std::string text;
    for (const std::string& p : list) text += p + "\n";
    return xdg::make_folders(folder, error) && write_file(folder + "/recent-levels", text, error);
}

}  // namespace zb::editor
