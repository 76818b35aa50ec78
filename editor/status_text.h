// Texts longer than the screen is wide: broken into lines, and a long status message shown
// a line at a time.
#pragma once

#include <string>
#include <vector>

namespace zb::editor {

// `text` in lines of at most `width` columns, broken at blanks where it can be.
std::vector<std::string> wrap_text(const std::string& text, std::size_t width);

// The line of `lines` shown `seconds` after a message came: each stays kStatusPageSeconds.
constexpr double kStatusPageSeconds = 2.5;
std::size_t status_page(std::size_t lines, double seconds);

}  // namespace zb::editor
