/*
 * Runs the main menu as a frame loop in which the player figure glides between three items and
 * Space picks the one it stands on. The cursor lives in shell.player_y and menu.cursor_step, which
 * the help screen also resets when it draws the menu anew. The figure is toggled by each draw, so
 * draw_menu_screen must leave it drawn once before the loop goes on.
 */
#include "game/shell/menu.h"

#include <span>
#include <string_view>

#include "game/assets/player_figure.h"
#include "game/platform/key_drain.h"
#include "game/platform/scan_codes.h"
#include "game/platform/timing.h"
#include "game/shell/exits.h"

namespace zb {
namespace {

struct ScreenText {
    float colour, row, column;
    std::string_view text;
};

constexpr ScreenText kMenuTexts[] = {
    {1, 3, 13, "Welcome to Zabrik!"},
    {40, 10, 18, "Start game"},
    {40, 14, 18, "Quick help"},
    {40, 18, 18, "Quit"},
};

constexpr ScreenText kHelpTexts[] = {
    {1, 3, 13, "    Quick help:   "},
    {40, 6, 2, "Take all the boots then go to the"},
    {40, 7, 2, "Exit Path."},
    {40, 9, 2, "You have NO life limit, so just try"},
    {40, 10, 2, "to collect as much points as you can!"},
    {1, 12, 13, "     Keys:"},
    {40, 14, 5, "Movment       -        Arrows"},
    {40, 15, 5, "Restart Level -        Esc"},
    {40, 16, 5, "Quit          -        F10"},
    {1, 20, 8, "Press any key to return..."},
};

// Blue counts in units of 65536: 15 * 65536 = 983040.
constexpr float kDarkBlue = 983040;  // red 0, green 0, blue 15
constexpr float kFrameColour = 1;

// Cursor rows: the figure's top row beside each item.
constexpr float kStartGameY = 67, kQuickHelpY = 100, kQuitY = 130;
// The start row, the item rows and the glide must fit together, because on_item tests for
// equality: 97 reaches 67 in ten steps of 3, and 67, 100 and 130 lie whole steps apart. A row off
// this grid would be passed without a stop.
constexpr float kCursorStartY = 97, kCursorX = 100;
constexpr float kGlide = 3;

// The colour is set only where it changes from the text before.
void print_texts(Game& g, std::span<const ScreenText> texts) {
    // The first text sets its colour whatever was in force before; the menu's 1, 40, 40, 40 takes
    // two calls.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i == 0 || texts[i].colour != texts[i - 1].colour) g.pf.set_text_colour(texts[i].colour);
        g.pf.set_text_position(texts[i].row, texts[i].column);
        g.pf.print_text(texts[i].text);
    }
}

void draw_menu_screen(Game& g) {
    g.pf.clear_screen();
    g.pf.set_palette(0, kDarkBlue);
    g.pf.draw_box(0, 0, 319, 199, kFrameColour);
    print_texts(g, kMenuTexts);
    g.shell.player_y = kCursorStartY;
    g.shell.player_x = kCursorX;
    g.shell.figure_frame = kStandingFrame;
    // The cursor starts in motion and glides up to "Start game" without a key.
    g.menu.cursor_step = -kGlide;
    draw_player_figure(g);
}

bool on_item(float y) {
    return y == kStartGameY || y == kQuickHelpY || y == kQuitY;
}

}  // namespace

void show_quick_help(Game& g) {
    g.pf.clear_screen();
    g.pf.draw_box(0, 0, 319, 199, kFrameColour);
    print_texts(g, kHelpTexts);
    g.pf.wait_for_key();
    draw_menu_screen(g);
}

void run_main_menu(Game& g) {
    ShellState& s = g.shell;
    draw_menu_screen(g);
    for (;;) {
        const float t0 = g.pf.timer_seconds();
        const int64_t frame_tick = g.pf.clock_step();  // the help screen may wait mid-frame
        auto trace = [&] {
            g.pf.trace_frame("menu", frame_tick,
                             {{"player_y", s.player_y}, {"figure_frame", s.figure_frame}});
        };

        draw_player_figure(g);  // walk on the spot
        s.figure_frame = next_walking_frame(s.figure_frame);
        draw_player_figure(g);

        drain_key_buffer(g.pf);
        s.scan_code = static_cast<int16_t>(g.pf.read_scan_code());

        // The port holds the last code sent, so a held key acts in every frame.
        if (s.scan_code == kScanUp) {
            // Up does nothing at row 67 and Down nothing at row 130, so the cursor stays between
            // the outer items; between items either key can turn it round.
            if (s.player_y > kStartGameY) g.menu.cursor_step = -kGlide;
        } else if (s.scan_code == kScanDown) {
            if (s.player_y < kQuitY) g.menu.cursor_step = kGlide;
        } else if (s.scan_code == kScanSpace) {
            // A frame that leaves the menu has no wait; it is traced as it leaves.
            if (s.player_y == kStartGameY) {
                trace();
                return;
            }
            // The help screen returns with player_y at 97, so the Quit test below fails and this
            // frame ends with the first glide step.
            if (s.player_y == kQuickHelpY) show_quick_help(g);
            if (s.player_y == kQuitY) {
                trace();
                leave_to_dos(g, false);
            }
        }

        draw_player_figure(g);
        s.player_y += g.menu.cursor_step;
        draw_player_figure(g);
        if (on_item(s.player_y)) g.menu.cursor_step = 0;

        trace();
        g.pf.wait_since(t0, kFrameDelay);
    }
}

}  // namespace zb
