/*
 * Turns a DOS-style name into an existing path by walking it one component at a time, from the
 * root or the current folder. Each match becomes the folder in which the next component is looked
 * up, and the first component without a match ends the search with no result. Opening a file
 * builds on this walk.
 */
#include "music/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/regular_file.h"

namespace music {

namespace {

// Only the letters A to Z are folded; other bytes must be equal. Both names must also end
// together, so "SONG" does not match "song.mid".
bool same_ignoring_case(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return i == a.size() && b[i] == '\0';
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty folder stands for the current one and must add no "/", which would make the path
// absolute. The root already ends in "/", so "/" and "A" give "/A".
std::string join(const std::string& folder, const std::string& entry) {
    if (folder.empty()) return entry;
    return folder.back() == '/' ? folder + entry : folder + "/" + entry;
}

// The entry of `folder` that `component` names: the exact name if it exists, else the first
// (in byte order) that differs only in case and is a folder exactly when `want_folder`.
std::optional<std::string> match_component(const std::string& folder, const std::string& component,
                                           bool want_folder) {
    const std::string exact = join(folder, component);
    // An exact name of the wrong sort is passed over: a folder "SONG" does not hide a file "song".
    if (access(exact.c_str(), F_OK) == 0 && is_folder(exact) == want_folder) return exact;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<std::string> matches;
    while (const dirent* e = readdir(dir)) {
        if (same_ignoring_case(component, e->d_name)) matches.push_back(join(folder, e->d_name));
    }
    closedir(dir);
    // readdir promises no order; sorting makes the choice repeatable, with "Song" ahead of "song"
    // because capitals have lower codes.
    std::sort(matches.begin(), matches.end());
    for (const std::string& m : matches) {
        if (is_folder(m) == want_folder) return m;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> resolve_dos_name(const std::string& name) {
    std::vector<std::string> components;
    std::string part;
    for (const char c : name) {
        if (c == '\\' || c == '/') {
            // Empty parts are skipped, so a leading or doubled separator adds no component.
            if (!part.empty()) components.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) components.push_back(part);
    if (components.empty()) return std::nullopt;

    // Reading name[0] needs a non-empty name, which the check above ensures. "\TUNES\A.MID" starts
    // at "/", then looks for a folder TUNES and in it a file A.MID.
    std::string path = name[0] == '\\' || name[0] == '/' ? "/" : "";
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& c = components[i];
        const bool last = i + 1 == components.size();
        if (c == "." || c == "..") {
            path = join(path, c);
            continue;
        }
        const auto found = match_component(path, c, !last);
        if (!found) return std::nullopt;
        path = *found;
    }
    return path;
}

int open_dos_file(const std::string& name) {
    const auto path = resolve_dos_name(name);
    if (!path) return -1;
    std::string error;  // the player has one message for every file it cannot open
    return zb::files::open_regular_file(*path, error);
}

}  // namespace music
