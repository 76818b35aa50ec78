/*
 * Cuts the title line into one image per letter and drops the letters until all have settled. Each
 * frame puts the moving letters, waits, and puts them again at the same spot to erase them, while
 * settled ones stay on screen. A key press ends the waits, not the animation, so the final picture
 * is the same.
 */
#include "game/shell/title.h"

#include <string_view>

#include "game/numeric.h"
#include "game/platform/key_drain.h"
#include "game/platform/timing.h"

namespace zb {
namespace {

constexpr std::string_view kTitleLine = "Zabrik - By TAVIK MERRO";
constexpr float kTitleRow = 6, kTitleColumn = 9, kTitleColour = 32;
constexpr float kStartY = 40;  // pixel row of text row 6
constexpr float kRestY = 85;
static_assert(kTitleLine.size() == TitleState::kLetters);

// k counts from 1: letter 1 is at x = 64, the left edge of text column 9.
float letter_x(int k) {
    return 56 + 8 * float(k);
}

void put_letter(Game& g, int k, float y) {
    g.pf.put_image(letter_x(k), y, g.title.title_letters[k]);
}

void cut_title_into_letters(Game& g) {
    TitleState& t = g.title;
    g.pf.set_text_position(kTitleRow, kTitleColumn);
    g.pf.set_text_colour(kTitleColour);
    g.pf.print_text(kTitleLine);
    for (int k = 1; k <= TitleState::kLetters; ++k) {
        const float x = letter_x(k);
        g.pf.capture_image(x, kStartY, x + 7, kStartY + 7, t.title_letters[k]);
        // Later letters start faster: k = 1 and 2 get 0, k = 3 gets 1, k = 5 gets 2.
        t.v[k] = int_floor(float(k) / 2.5f);
        t.y[k] = kStartY;
        t.settled[k] = 0;
        put_letter(g, k, kStartY);  // exclusive-or wipes the letter just captured
    }
}

// Moves every falling letter one frame on and draws it; a letter that stops is drawn on the
// rest line for good.
void step_letters(Game& g) {
    TitleState& t = g.title;
    for (int k = 1; k <= TitleState::kLetters; ++k) {
        if (t.settled[k] != 0) continue;
        t.y[k] += t.v[k];
        t.v[k] += 1;
        // The speed test keeps a rising letter that is still below the rest line from bouncing
        // twice.
        if (t.y[k] > kRestY && t.v[k] > 0) {
            t.v[k] = 2 - t.v[k];  // bounce: reversed, and 2 slower
            // A landing speed of 11 turns into -9 and the letter flies on; 5 turns into -3 and it
            // settles.
            if (t.v[k] > -4 && t.v[k] < 4) {
                t.settled_count += 1;
                t.settled[k] = 1;
                put_letter(g, k, kRestY);
                continue;
            }
        }
        put_letter(g, k, t.y[k]);
    }
}

void wipe_falling_letters(Game& g) {
    for (int k = 1; k <= TitleState::kLetters; ++k) {
        if (g.title.settled[k] == 0) put_letter(g, k, g.title.y[k]);
    }
}

}  // namespace

void run_title_sequence(Game& g) {
    TitleState& t = g.title;
    cut_title_into_letters(g);
    drain_key_buffer(g.pf);
    t.settled_count = 0;
    t.no_delay = 0;
    while (t.settled_count != TitleState::kLetters) {
        if (!g.pf.poll_key().empty()) t.no_delay = 1;
        step_letters(g);
        g.pf.trace_frame("title", {{"settled", t.settled_count}});
        if (t.no_delay == 0) {
            const float t0 = g.pf.timer_seconds();
            g.pf.wait_since(t0, kFrameDelay);
        }
        // Must run before the next step changes y, or the letters would be erased at the wrong
        // place.
        wipe_falling_letters(g);
    }
}

}  // namespace zb
