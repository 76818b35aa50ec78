/*
 * Derives the per-user folder that holds the socket and the lock, and checks whose it is. Both
 * paths are built from runtime_folder(), so they share one choice of base. The service creates or
 * narrows the folder; the client only inspects it.
 */
#include "sbsim/protocol/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/xdg_dirs.h"

namespace sbsim::protocol {

std::string runtime_folder() {
    std::string xdg = zb::xdg::runtime_dir();
    if (!xdg.empty()) return xdg + "/sbsim";
    return "/tmp/sbsim-" + std::to_string(getuid());
}

std::string socket_path() {
    return runtime_folder() + "/socket";
}
std::string lock_path() {
    return runtime_folder() + "/lock";
}

namespace {

bool owned_folder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

}  // namespace

bool prepare_runtime_folder(std::string& error) {
    const std::string folder = runtime_folder();
    // EEXIST passes here because the lstat below decides whether the existing entry is acceptable.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat: a symbolic link planted in /tmp by someone else must not be followed.
    if (lstat(folder.c_str(), &st) != 0 || !owned_folder(st)) {
        error = folder + " is not a folder of this user";
        return false;
    }
    // An existing folder may have another mode, so it is set explicitly when it differs.
    if ((st.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
        error = "cannot make " + folder + " private: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool runtime_folder_is_private() {
    struct stat st {};
    if (lstat(runtime_folder().c_str(), &st) != 0) return false;
    // Only group and other bits count: 0750 fails, since 0750 & 077 leaves 050.
    return owned_folder(st) && (st.st_mode & 077) == 0;
}

}  // namespace sbsim::protocol
