// Replacing a file a person owns, such as a settings file: through a symbolic link to the file
// it names, with the mode it had, never over a read-only file, whole or not at all, and on the
// disk before it takes the old one's place, so that a power cut leaves the old or the new.
#pragma once

#include <string>

#include "common/regular_file.h"

namespace zb::files {

// The file `path` names, following symbolic links (relative ones from their own folder); the
// path itself when it is no link.
std::string link_target(const std::string& path);

// An exclusive lock on a folder, for as long as the object lives: programs changing a file in
// it take turns, so that each reads what the one before wrote.
class FolderLock {
  public:
    // Waits a few seconds at most for another holder; false with `error` if it does not let go.
    bool take(const std::string& folder, std::string& error);
    int fd() const { return fd_.get(); }

  private:
    OwnedFd fd_;
};

// Writes `text` as the whole of `path` (a name already through link_target): a temporary file
// of its own in the same folder, flushed to the disk, renamed over the old one, and the folder
// flushed. An existing file keeps its mode; a new one gets the usual mode of a new file.
// False with `error` when it cannot be done (the old file is then as it was), or when the file
// is read-only, which is how a person says it is not to be changed.
bool replace_file(const std::string& path, const std::string& text, std::string& error);

}  // namespace zb::files
