/*
 * Swaps a file's whole content for new text through a temporary file and a rename, under a lock
 * that cooperating programs take on the folder. A caller that edits a file resolves its name with
 * link_target, holds a FolderLock on the folder, reads, and then calls replace_file. replace_file
 * neither resolves links nor takes the lock itself, and its rename would put a plain file in the
 * place of a link.
 */
#include "common/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace zb::files {
namespace {

namespace fs = std::filesystem;

// Long enough for another program to finish its write, short enough that a stuck one only
// costs the change.
constexpr auto kLockPatience = std::chrono::seconds(5);

std::string folder_of(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// write may take fewer bytes than it was given, so each round goes on from `done`. An interrupted
// call is tried again; a count of 0 is a failure, or the loop might never end.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

std::string link_target(const std::string& path) {
    fs::path p = path;
    // The system's own limit on links in a row; a loop ends here and fails at the open.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) break;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

bool FolderLock::take(const std::string& folder, std::string& error) {
    // The lock sits on the folder because each replacement puts a new file under the name, and a
    // lock on the old file would then keep nobody out. Closing the descriptor lets it go.
    fd_.reset(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd_) {
        error = "cannot open " + folder + ": " + std::strerror(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    // A blocking flock could not keep to the deadline, so the lock is tried every 10 ms.
    while (flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() > deadline) {
            error = "another program keeps " + folder + " locked";
            fd_.reset();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool replace_file(const std::string& path, const std::string& text, std::string& error) {
    struct stat st {};
    mode_t mode;
    const bool existed = stat(path.c_str(), &st) == 0;
    if (existed) {
        if (!S_ISREG(st.st_mode)) {
            error = path + " is not a regular file";
            return false;
        }
        // Root may write anything: the mode alone says what the owner meant.
        if ((st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
            error = path + " is read-only";
            return false;
        }
        mode = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        // umask can only be read by setting it, so it is put back at once. A mask of 022 gives a
        // new file 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    } else {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string folder = folder_of(path);
    // The temporary file is in the same folder because rename cannot cross file systems.
    std::string temporary = folder + "/." + fs::path(path).filename().string() + ".XXXXXX";
    const OwnedFd out(mkostemp(temporary.data(), O_CLOEXEC));
    if (!out) {
        error = "cannot write in " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (existed) (void)!fchown(out.get(), st.st_uid, st.st_gid);  // as root, for its owner
    // The mode comes after fchown, which may clear the set-user-ID and set-group-ID bits. The
    // flush must come before the rename, or a power cut could leave the new name on an incomplete
    // file.
    if (!write_all(out.get(), text) || fchmod(out.get(), mode) != 0 || fsync(out.get()) != 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    // The new name is on the disk only once the folder is.
    const OwnedFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // EINVAL means that this file system cannot flush a folder, which is accepted. Any other
    // failure returns false although the new text is already in place.
    if (!dir || (fsync(dir.get()) != 0 && errno != EINVAL)) {
        error = path + " was written, but " + folder +
                " could not be flushed to the disk: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace zb::files
