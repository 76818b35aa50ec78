/*
 * Works out a user's folders from the environment and the home folder, and reads the pictures
 * folder out of user-dirs.dirs. The config, data and state folders come from their variable when
 * it holds an absolute path, else from a fixed path under home(); runtime_dir() has no such second
 * choice. An empty string means "none" and is passed up through the helpers. These functions keep
 * no results between calls, so a changed environment shows at the next one. Only make_folders
 * changes the disk.
 */
#include "common/xdg_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "common/regular_file.h"

namespace zb::xdg {

namespace {

std::string absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/') return value;
    return {};
}

std::string under_home(const char* relative) {
    std::string h = home();
    return h.empty() ? h : h + "/" + relative;
}

std::string trimmed(std::string_view s) {
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    size_t end = s.find_last_not_of(" \t\r");
    return std::string(s.substr(begin, end - begin + 1));
}

// The value side of `KEY="..."`: a double-quoted shell word, where a backslash keeps the
// next character. Unquoted or unterminated values are not valid entries.
bool unquote(std::string_view raw, std::string& out) {
    if (raw.size() < 2 || raw.front() != '"') return false;
    out.clear();
    for (size_t i = 1; i < raw.size(); ++i) {
        char c = raw[i];
        // Nothing but blanks may follow the closing quote: "/a" x is refused, and so is a value
        // with a comment behind it.
        if (c == '"') return trimmed(raw.substr(i + 1)).empty();
        // Stepping over the backslash here also keeps an escaped quote from ending the value:
        // "a\"b" gives a"b.
        if (c == '\\' && i + 1 < raw.size()) c = raw[++i];
        out += c;
    }
    return false;
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string home() {
    const char* value = std::getenv("HOME");
    if (value != nullptr && value[0] != '\0') return value;
    if (const struct passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return {};
}

std::string config_home() {
    std::string value = absolute_env("XDG_CONFIG_HOME");
    return value.empty() ? under_home(".config") : value;
}

std::string data_home() {
    std::string value = absolute_env("XDG_DATA_HOME");
    return value.empty() ? under_home(".local/share") : value;
}

std::string state_home() {
    std::string value = absolute_env("XDG_STATE_HOME");
    return value.empty() ? under_home(".local/state") : value;
}

std::string runtime_dir() {
    return absolute_env("XDG_RUNTIME_DIR");
}

std::string user_dir_entry(std::string_view text, std::string_view key,
                           std::string_view home_folder) {
    std::string found;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::string entry = trimmed(line);
        if (entry.empty() || entry[0] == '#') continue;
        // The byte after the key must be '=', or a longer name that starts with the key would
        // match: XDG_PICTURES_DIR2="/x" is no entry for XDG_PICTURES_DIR.
        if (entry.compare(0, key.size(), key) != 0 || entry.size() <= key.size() ||
            entry[key.size()] != '=') {
            continue;
        }
        std::string value;
        if (!unquote(std::string_view(entry).substr(key.size() + 1), value)) continue;
        // A NUL would cut the folder short where the system reads its name.
        if (value.find('\0') != std::string::npos) continue;
        // With the home folder /home/u/ the value $HOME/Pictures becomes /home/u/Pictures.
        // $HOMER/x is not expanded and is dropped below, as it does not start with a slash.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            std::string_view h = home_folder;
            while (h.size() > 1 && h.back() == '/') h.remove_suffix(1);
            value = std::string(h) + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        found = value;  // as when the shell reads the file, the last entry wins
    }
    return found;
}

std::string pictures_dir() {
    const std::string h = home();
    std::string folder;
    std::string config = config_home();
    if (!config.empty()) {
        // A pipe or a device in its place is passed over, never waited on.
        std::string text, error;
        if (files::read_regular_file(config + "/user-dirs.dirs", text, error))
            folder = user_dir_entry(text, "XDG_PICTURES_DIR", h);
    }
    // The environment is asked only when the file gave no valid entry. An entry that names the
    // home folder is not empty, so it ends in "" below without a look at the variable.
    if (folder.empty()) folder = absolute_env("XDG_PICTURES_DIR");
    folder = without_trailing_slashes(folder);
    // Both sides lose their trailing slashes first, so an entry of "$HOME/" still counts as the
    // home folder.
    if (folder.empty() || folder == without_trailing_slashes(h)) return {};
    return folder;
}

bool make_folders(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no folder named";
        return false;
    }
    // The search starts at 1 to pass over a leading slash: /a/b makes /a, then /a/b. When no slash
    // is left, substr takes the whole path and the loop ends after it.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        // A folder that is there already, or that another program makes first, is fine and keeps
        // its mode. A plain file gives EEXIST too, which is why the finished path is checked with
        // stat below.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = path + " is not a folder";
        return false;
    }
    return true;
}

}  // namespace zb::xdg
