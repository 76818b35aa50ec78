#include "game/platform/sdl_overlay.h"

#include <algorithm>

#include "font8x8.h"
#include "game/platform/platform.h"

namespace zb {
namespace {

constexpr uint32_t kLetters = 0xFFFFFFFFu, kBand = 0xC0000000u;  // ARGB
constexpr int kMostRows = 12;

// The lines of `text` at most `columns` wide, broken at blanks where one is near.
void wrap(const std::string& text, std::size_t columns, std::vector<std::string>& lines) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.size(), at + columns);
        if (end < text.size()) {
            const std::size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > at + columns / 2) end = blank + 1;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
}

}  // namespace

Overlay::~Overlay() {
    if (texture_) SDL_DestroyTexture(texture_);
}

void Overlay::add(const std::string& text, double seconds) {
    messages_.push_back({text, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(seconds))});
    changed_ = true;
}

void Overlay::set_lasting(const std::string& text) {
    if (text == lasting_) return;
    lasting_ = text;
    changed_ = true;
}

bool Overlay::update(Clock::time_point now) {
    const std::size_t before = messages_.size();
    std::erase_if(messages_, [now](const Message& m) { return m.until <= now; });
    changed_ |= messages_.size() != before;
    return changed_;
}

// The band in picture pixels: as many letters across as the picture is wide at the scale it
// is drawn, at least the picture's own 40.
void Overlay::render(int columns) {
    std::vector<std::string> lines;
    if (!lasting_.empty()) wrap(lasting_, std::size_t(columns), lines);
    for (const Message& m : messages_) wrap(m.text, std::size_t(columns), lines);
    if (lines.size() > kMostRows) lines.resize(kMostRows);
    const int rows = int(lines.size());
    if (!texture_ || texture_columns_ != columns || texture_rows_ != rows) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = rows > 0 ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_STREAMING, columns * 8, rows * 8)
                            : nullptr;
        texture_columns_ = columns;
        texture_rows_ = rows;
        if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
    if (!texture_) return;
    std::vector<uint32_t> pixels(std::size_t(columns) * 8 * rows * 8, kBand);
    for (int row = 0; row < rows; ++row)
        for (std::size_t c = 0; c < lines[row].size(); ++c) {
            const uint8_t code = uint8_t(lines[row][c]);
            const auto& glyph = kFont8x8[code < 0x80 ? code : '?'];  // the font is not UTF-8
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (glyph[y] & (0x80 >> x))
                        pixels[(std::size_t(row) * 8 + y) * columns * 8 + c * 8 + x] = kLetters;
        }
    SDL_UpdateTexture(texture_, nullptr, pixels.data(), columns * 8 * 4);
}

void Overlay::draw(const ViewRect& view) {
    if (empty()) {
        changed_ = false;
        return;
    }
    // Letters of one picture pixel where the picture is small, of half of one where it is
    // large, so that a path fits on a line.
    const int scale = std::max(1, view.width / (2 * kScreenWidth));
    const int columns = std::max(kScreenWidth / 8, view.width / (8 * scale));
    if (changed_ || columns != texture_columns_) render(columns);
    changed_ = false;
    if (!texture_) return;
    const SDL_Rect band{view.x, view.y, texture_columns_ * 8 * scale,
                        std::min(view.height, texture_rows_ * 8 * scale)};
    const SDL_Rect from{0, 0, texture_columns_ * 8, band.h / scale};
    SDL_RenderCopy(renderer_, texture_, &from, &band);
}

}  // namespace zb
