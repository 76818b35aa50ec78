// Messages for the player over the picture, in the window and in fullscreen alike: warnings
// about the settings, a saved screenshot, a question, "Paused". Each one for a few seconds
// (or, for a lasting one, until it is taken back), in the game's own 8 x 8 letters, light on a
// darkened band across the top of the picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "game/platform/view_fit.h"

namespace zb {

class Overlay {
  public:
    using Clock = std::chrono::steady_clock;

    // Shows `text` for `seconds`, under the messages still shown.
    void add(const std::string& text, double seconds);
    // Shows `text` above the others until set_lasting("") takes it back.
    void set_lasting(const std::string& text);
    // Drops what has been shown long enough; true when what is to be shown has changed since
    // the last call.
    bool update(Clock::time_point now);
    bool empty() const { return messages_.empty() && lasting_.empty(); }
    // Screen rows from the picture's top that the band covers at `view`.
    int height(const ViewRect& view);
    // Paints the band over rows `from` to `to` (screen rows) of `frame`, a picture of `stride`
    // pixels a row holding the game's picture at `view`.
    void paint(uint32_t* frame, int stride, const ViewRect& view, int from, int to);

  private:
    struct Message {
        std::string text;
        Clock::time_point until;
    };
    void lay_out(const ViewRect& view);

    std::vector<Message> messages_;
    std::string lasting_;
    bool changed_ = false;
    // The lines as laid out for a view of `laid_width_`, and the letters' size.
    std::vector<std::string> lines_;
    int laid_width_ = -1, scale_ = 1;
    bool laid_out_ = false;
};

}  // namespace zb
