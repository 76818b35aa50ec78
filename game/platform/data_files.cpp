/*
 * Decides which path each game file is opened by, taking the first place where the name exists.
 * Data files are only looked up, while a settings file found only in the data folders is first
 * copied to the user's folder. Missing files are gathered into one report, so a failed search
 * names them all at once.
 */
#include "game/platform/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/regular_file.h"
#include "common/xdg_dirs.h"

namespace zb {
namespace {

// A name that is there counts whatever it is: a broken file, a folder or a link to nothing
// ends in the error trap, as it always has, rather than being passed over for another copy.
bool exists(const std::string& path) {
    struct stat st {};
    // lstat examines a link itself, so a link whose target is gone still counts. Any error, not
    // just a missing name, counts as absent.
    return lstat(path.c_str(), &st) == 0;
}

// The first of `places` that exists, or "".
std::string first_existing(const std::vector<std::string>& places) {
    for (const std::string& place : places)
        if (exists(place)) return place;
    return {};
}

// Keeps the order of the folders, which is the order of preference in first_existing.
std::vector<std::string> in_folders(const std::string& name,
                                    const std::vector<std::string>& folders) {
    std::vector<std::string> places;
    for (const std::string& folder : folders) places.push_back(folder + "/" + name);
    return places;
}

// Copies `from` to `to` unless `to` exists: a copy made by another start at the same moment
// is kept, never overwritten, and a copy cut short is removed.
bool copy_once(const std::string& from, const std::string& to, std::string& error) {
    std::string text;
    if (!files::read_regular_file(from, text, error)) {
        error = "cannot read " + from + ": " + error;
        return false;
    }
    // O_EXCL makes the test for an existing file and its creation one step, so of two starts only
    // one creates the copy. The other gets EEXIST, which counts as success.
    const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        error = "cannot create " + to + ": " + std::strerror(errno);
        return false;
    }
    // A write that stores fewer bytes than asked counts as failed, and the partial file is removed
    // below.
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    // Kept for the message, because close and unlink can change errno.
    const int saved = errno;
    // close stands first in the condition so that it also runs after a failed write; the other way
    // round, the descriptor would stay open.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(to.c_str());
        error = "cannot write " + to + ": " + std::strerror(saved);
    }
    return ok;
}

std::string place_list(const std::string& name, const std::vector<std::string>& places) {
    std::string text = "cannot find " + name + "; looked for:\n";
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    // Relative places are shown in full: NAME looked for in /games appears as /games/NAME. If the
    // current directory cannot be determined, they are printed as they are.
    for (const std::string& place : places)
        text += "  " + (place[0] == '/' || ec ? place : (here / place).string()) + "\n";
    return text;
}

}  // namespace

std::string user_settings_path(const std::string& name) {
    const std::string config = xdg::config_home();
    return config.empty() ? std::string() : config + "/zabrik/" + name;
}

bool locate_game_files(const GameFiles& files, const std::vector<std::string>& folders,
                       FilePaths& paths, std::string& report, std::ostream& notes) {
    report.clear();
    for (const std::string& name : files.data) {
        std::vector<std::string> places = in_folders(name, folders);
        // The bare name goes first, so a file in the current directory wins over the data folders.
        places.insert(places.begin(), name);
        if (std::string found = first_existing(places); !found.empty()) {
            paths[name] = found;
        } else {
            report += place_list(name, places);
        }
    }
    if (!files.settings.empty()) {
        const std::string& name = files.settings;
        const std::string user = user_settings_path(name);
        const std::vector<std::string> defaults = in_folders(name, folders);
        std::vector<std::string> places = {name};
        if (!user.empty()) places.push_back(user);
        places.insert(places.end(), defaults.begin(), defaults.end());

        // A settings file in the current directory wins over the user's copy. Either one skips the
        // copying below, so existing settings are not replaced by the defaults.
        std::string found = exists(name) ? name : !user.empty() && exists(user) ? user : "";
        if (found.empty()) {
            if (const std::string shipped = first_existing(defaults); !shipped.empty()) {
                std::string error;
                // Cuts the file name off: /h/zabrik/NAME gives /h/zabrik. An empty user path gives
                // an empty folder, which the next condition never passes to make_folders.
                const std::string folder = user.substr(0, user.rfind('/'));
                if (!user.empty() && xdg::make_folders(folder, error) &&
                    copy_once(shipped, user, error)) {
                    found = user;
                } else {
                    notes << "zabrik: " << (user.empty() ? "no home folder" : error)
                          << "; the default settings are used\n";
                    // Failing to make the copy is not an error for the caller: the report stays
                    // untouched and the data folder's file is used directly.
                    found = shipped;
                }
            }
        }
        if (found.empty()) {
            report += place_list(name, places);
        } else {
            paths[name] = found;
        }
    }
    // On false, paths still holds the entries of those files that were found.
    return report.empty();
}

}  // namespace zb
