// user-dirs.dirs as the screenshot code reads it: the pictures folder it names is an absolute
// path or nothing, and never holds a byte the file did not give or the home folder's.
#include <cstdlib>

#include "common/xdg_dirs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(zbfuzz::text(data, size));
    const std::string found = zb::xdg::user_dir_entry(text, "XDG_PICTURES_DIR", "/home/player");
    if (!found.empty() && found[0] != '/') std::abort();
    if (found.find('\0') != std::string::npos || found.find('\n') != std::string::npos)
        std::abort();
    return 0;
}
