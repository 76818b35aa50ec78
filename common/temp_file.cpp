/*
 * Makes a uniquely named file under $TMPDIR or /tmp, writes the whole text into it and keeps just
 * its path, by which the destructor deletes it; the descriptor does not outlive the constructor.
 */
#include "common/temp_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/regular_file.h"

namespace zb::files {

TempFile::TempFile(const std::string& prefix, const std::string& text) {
    const char* env = std::getenv("TMPDIR");
    const std::string folder = env && *env ? env : "/tmp";
    std::string pattern = folder + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkstemp writes the final name over the X's, so it needs a writable buffer that ends in a
    // NUL.
    name.push_back('\0');
    OwnedFd fd(mkstemp(name.data()));
    if (!fd) {
        throw std::runtime_error("cannot make a temporary file in " + folder +
                                 " (TMPDIR): " + std::strerror(errno));
    }
    path_ = name.data();
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string why = n < 0 ? std::strerror(errno) : "nothing written";
            // No destructor runs for an object whose constructor throws, so the file is removed
            // here.
            unlink(path_.c_str());
            throw std::runtime_error("cannot write the temporary file " + path_ + ": " + why);
        }
        done += std::size_t(n);
    }
}

TempFile::~TempFile() {
    unlink(path_.c_str());
}

}  // namespace zb::files
