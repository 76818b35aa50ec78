// Messages for the player over the picture, in the window and in fullscreen alike: warnings
// about the settings, a saved screenshot, a question, "Paused". Each one for a few seconds
// (or, for a lasting one, until it is taken back), in the game's own 8 x 8 letters, light on a
// dark band across the top of the picture.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "game/platform/view_fit.h"

namespace zb {

class Overlay {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Overlay(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Shows `text` for `seconds`, under the messages still shown.
    void add(const std::string& text, double seconds);
    // Shows `text` above the others until set_lasting("") takes it back.
    void set_lasting(const std::string& text);
    // Drops what has been shown long enough; true when what is to be shown has changed since
    // the last draw().
    bool update(Clock::time_point now);
    bool empty() const { return messages_.empty() && lasting_.empty(); }
    // Over the picture at `view`, in the renderer's present target.
    void draw(const ViewRect& view);

  private:
    struct Message {
        std::string text;
        Clock::time_point until;
    };
    void render(int columns);

    SDL_Renderer* renderer_;
    std::vector<Message> messages_;
    std::string lasting_;
    bool changed_ = false;
    SDL_Texture* texture_ = nullptr;
    int texture_columns_ = 0, texture_rows_ = 0;
};

}  // namespace zb
