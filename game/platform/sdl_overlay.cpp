/*
 * Keeps the player's messages, breaks them into lines and paints them over the picture's top.
 * Adding text raises two flags: changed_, which update hands to its caller and clears, and
 * laid_out_, which makes lay_out break the lines anew. height and paint both go through lay_out,
 * so they agree on the band for the same view. A message goes away only when update is called.
 */
#include "game/platform/sdl_overlay.h"

#include <algorithm>

#include "font8x8.h"
#include "game/platform/platform.h"

namespace zb {
namespace {

constexpr uint32_t kLetters = 0xFFFFFFFFu;  // ARGB
constexpr std::size_t kMostLines = 12;

// The lines of `text` at most `columns` wide, broken at blanks where one is near.
void wrap(const std::string& text, std::size_t columns, std::vector<std::string>& lines) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.size(), at + columns);
        if (end < text.size()) {
            // A blank counts only past the middle of the line; otherwise the word is cut. With 8
            // columns "saved the file" becomes "saved " and "the file".
            const std::size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > at + columns / 2) end = blank + 1;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
}

}  // namespace

void Overlay::add(const std::string& text, double seconds) {
    messages_.push_back({text, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(seconds))});
    changed_ = true;
    laid_out_ = false;
}

void Overlay::set_lasting(const std::string& text) {
    if (text == lasting_) return;
    lasting_ = text;
    changed_ = true;
    laid_out_ = false;
}

bool Overlay::update(Clock::time_point now) {
    const std::size_t before = messages_.size();
    std::erase_if(messages_, [now](const Message& m) { return m.until <= now; });
    if (messages_.size() != before) {
        changed_ = true;
        laid_out_ = false;
    }
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

// Letters of one picture pixel where the picture is small, of half of one where it is large,
// so that a path fits on a line.
void Overlay::lay_out(const ViewRect& view) {
    if (laid_out_ && laid_width_ == view.width) return;
    // At 1280 wide the scale is 2 and a line holds 80 letters; at 960 it is 1, with 120.
    scale_ = std::max(1, view.width / (2 * kScreenWidth));
    const std::size_t columns = std::size_t(std::max(1, view.width / (8 * scale_)));
    lines_.clear();
    if (!lasting_.empty()) wrap(lasting_, columns, lines_);
    for (const Message& m : messages_) wrap(m.text, columns, lines_);
    // The cut takes the end of the list, where the newest messages are.
    if (lines_.size() > kMostLines) lines_.resize(kMostLines);
    laid_width_ = view.width;
    laid_out_ = true;
}

int Overlay::height(const ViewRect& view) {
    lay_out(view);
    return std::min(view.height, int(lines_.size()) * 8 * scale_);
}

void Overlay::paint(uint32_t* frame, int stride, const ViewRect& view, int from, int to) {
    const int band = height(view);
    from = std::max(from, view.y);
    to = std::min(to, view.y + band);
    for (int y = from; y < to; ++y) {
        uint32_t* row = frame + std::size_t(y) * stride + view.x;
        // Quarters each colour; the mask drops bits shifted in from the lane above. Painting a row
        // twice darkens it twice, so the picture must be drawn there afresh first.
        for (int x = 0; x < view.width; ++x) row[x] = 0xFF000000u | ((row[x] >> 2) & 0x3F3F3F);
        // At scale 2, row 21 of the band is row 2 of the second line's letters.
        const int glyph_row = (y - view.y) / scale_ % 8;
        const std::string& line = lines_[std::size_t((y - view.y) / scale_ / 8)];
        for (std::size_t c = 0; c < line.size(); ++c) {
            const uint8_t code = uint8_t(line[c]);
            const uint8_t bits = kFont8x8[code < 0x80 ? code : '?'][glyph_row];  // not UTF-8
            for (int gx = 0; gx < 8; ++gx)
                if (bits & (0x80 >> gx))
                    for (int s = 0; s < scale_; ++s) {
                        const int x = (int(c) * 8 + gx) * scale_ + s;
                        if (x < view.width) row[x] = kLetters;
                    }
        }
    }
}

}  // namespace zb
