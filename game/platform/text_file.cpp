/*
 * Splits a file into items that end at a comma or a carriage return, with optional quotes around
 * them. Every byte passes through peek(), which refills the buffer when it runs dry and reports
 * the end as -1; skip() then moves past the byte just seen. So skip() may follow only a peek()
 * that returned a byte.
 */
#include "game/platform/text_file.h"

#include <cerrno>
#include <cstring>

#include "game/platform/failure.h"

namespace zb {
namespace {
constexpr int kEndOfFileByte = 26;
constexpr std::size_t kChunk = 16384;
}  // namespace

TextFile::TextFile(const std::string& path) : path_(path) {
    std::string error;
    file_.reset(files::open_regular_file(path, error));
    if (!file_) fail(path + ": " + error);
}

TextFile::~TextFile() = default;

int TextFile::peek() {
    if (position_ == buffer_.size() && !ended_) {
        // Read on in chunks so a huge file never sits in memory whole.
        buffer_.erase(0, position_);
        position_ = 0;
        char chunk[kChunk];
        const ssize_t n = files::read_fully(file_.get(), chunk, kChunk);
        if (n < 0) fail(path_ + ": " + std::strerror(errno));
        if (n == 0) ended_ = true;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    if (position_ == buffer_.size()) return -1;
    // Through unsigned char, bytes from 128 up stay positive and cannot be taken for the -1 of the
    // end.
    const int byte = static_cast<unsigned char>(buffer_[position_]);
    if (byte == kEndOfFileByte) {
        ended_ = true;
        // Dropping the marker and all behind it leaves the buffer used up, so with ended_ set each
        // later peek() returns -1 as well.
        buffer_.resize(position_);
        return -1;
    }
    return byte;
}

bool TextFile::at_end() {
    return peek() < 0;
}

std::string TextFile::read_item() {
    if (at_end()) fail(path_ + ": read past the end of the file");
    while (peek() == ' ') skip();
    std::string item;
    // Line feeds and zero bytes vanish from items and do not count towards the length. The test
    // comes before the append, so an item of exactly kLongestItem bytes still passes.
    auto keep = [&](int c) {
        if (c == '\n' || c == '\0') return;
        if (item.size() == kLongestItem)
            fail(path_ + ": an item longer than " + std::to_string(kLongestItem) + " bytes");
        item += char(c);
    };
    auto end_line = [&] {  // a carriage return and a line feed behind it
        skip();
        if (peek() == '\n') skip();
    };
    // Inside quotes, commas and carriage returns are plain content: 12, "a,b" gives the items 12
    // and a,b.
    if (peek() == '"') {
        skip();
        for (int c; (c = peek()) >= 0 && c != '"'; skip()) keep(c);
        if (peek() == '"') skip();
        // Blanks and the separator behind the closing quote go with it.
        while (peek() == ' ') skip();
        if (peek() == ',')
            skip();
        else if (peek() == '\r')
            end_line();
        return item;
    }
    for (int c; (c = peek()) >= 0; skip()) {
        if (c == ',') {
            skip();
            return item;
        }
        if (c == '\r') {
            end_line();
            return item;
        }
        keep(c);
    }
    return item;
}

}  // namespace zb
