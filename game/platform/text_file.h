// A file opened for sequential reading, read item by item: the one item reader of the game.
#pragma once

#include <cstdio>
#include <string>

namespace zb {

class TextFile {
  public:
    // Fails (RunTimeFailure) when the file cannot be opened.
    explicit TextFile(const std::string& path);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // The next item; fails when nothing is left.
    std::string read_item();
    // Nothing left: the end of the file or byte 26.
    bool at_end();

  private:
    int peek();  // next byte, or -1 at the end (byte 26 included)
    void skip() { ++position_; }

    std::string path_;
    std::FILE* file_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;  // met the real end or byte 26; nothing is read past it
};

}  // namespace zb
