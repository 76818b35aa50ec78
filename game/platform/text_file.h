// A file opened for sequential reading, read item by item: the one item reader of the game.
#pragma once

#include <cstddef>
#include <string>

#include "common/regular_file.h"

namespace zb {

// Far longer than any item of the game's data files (a level needs at most 340 bytes, the
// palette 756): a longer one is nonsense, and reading it on would only fill memory.
constexpr std::size_t kLongestItem = 32767;

class TextFile {
  public:
    // Fails (RunTimeFailure) when the file cannot be opened or is not a regular file.
    explicit TextFile(const std::string& path);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // The next item; fails when nothing is left, when the file cannot be read, and at once
    // when the item grows longer than kLongestItem.
    std::string read_item();
    // Nothing left: the end of the file or byte 26.
    bool at_end();

  private:
    int peek();  // next byte, or -1 at the end (byte 26 included)
    void skip() { ++position_; }

    std::string path_;
    files::OwnedFd file_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;  // met the real end or byte 26; nothing is read past it
};

}  // namespace zb
