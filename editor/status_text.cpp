/*
 * Breaks long texts into lines and picks by the clock which line to show.
 */
#include "editor/status_text.h"

namespace zb::editor {

std::vector<std::string> wrap_text(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > width) {
        // The blank may stand at width itself: "hello world" at width 5 gives "hello" and "world".
        std::size_t cut = rest.rfind(' ', width);
        // Without a usable blank the word is cut, so that each round shortens the rest.
        if (cut == std::string::npos || cut == 0) cut = width;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    lines.push_back(rest);
    return lines;
}

std::size_t status_page(std::size_t lines, double seconds) {
    if (lines <= 1 || seconds < 0) return 0;
    // Three lines after 6 seconds: 6 / 2.5 is 2, the third line; at 7.5 seconds the first returns.
    return std::size_t(seconds / kStatusPageSeconds) % lines;
}

}  // namespace zb::editor
