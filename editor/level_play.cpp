#include "editor/level_play.h"

#include <algorithm>
#include <stdexcept>

#include "editor/level_document.h"
#include "game/assets/player_figure.h"
#include "game/levels/level_builder.h"
#include "game/levels/level_file.h"
#include "game/levels/playfield_frame.h"
#include "game/platform/keyboard.h"
#include "game/platform/scan_codes.h"
#include "game/play/play_loop.h"

namespace zb::editor {

namespace {

// The port shows `value` from now on, as the solver sets it: a fresh keyboard, so no
// repeat of a live key changes it.
void show_port(Platform& pf, uint8_t value) {
    Keyboard& k = pf.keyboard();
    k = Keyboard{};
    if (value == 0) return;
    const uint8_t code = value & uint8_t(~kScanReleased);
    k.press(code, 0, pf.clock_step(), false);
    if (value & kScanReleased) k.release(code);
}

void reset_game_for_play(Game& g) {
    start_level_run(g, [] {});  // the caller opened the level
    g.play.restart_requested = 0;
}

}  // namespace

PlayResult play_level(Game& g, const std::string& item, const PortRecord* route, RouteEnd end,
                      std::optional<std::pair<int, int>> from) {
    LevelPackFile pack(item);
    PlayResult out;
    g.pf.close_all_files();
    g.pf.open_text_file(pack.path(), kLevelFile);
    reset_game_for_play(g);
    if (!build_level(g)) throw std::logic_error("a one-level pack without its level");
    if (from) {
        // Standing in the cell, without the opening jump, and free to steer at once.
        draw_player_figure(g);
        g.shell.player_x = float(from->first * kCellPixels);
        g.shell.player_y = float(from->second * kCellPixels);
        g.play.rise_speed = 0;
        g.play.steer_lock = 0;
        draw_player_figure(g);
    }
    if (route) show_port(g.pf, route->empty() ? 0 : (*route)[0]);
    for (;;) {
        const PlayOutcome how = run_play_frame(g);
        if (how == PlayOutcome::LeaveGame) break;  // F10
        out.record.push_back(uint8_t(g.shell.scan_code));
        ++out.frames;
        if (how == PlayOutcome::LevelEnded) {
            if (g.play.restart_requested == 0) {
                out.completed = true;
                out.at_exit = g.shell.player_x == g.levels.exit_x &&
                              g.shell.player_y == g.levels.exit_y &&
                              g.levels.boots_left == LevelsState::kExitOpen;
                break;
            }
            ++out.restarts;
            if (route || from) break;  // a route that dies has shown what it does
            if (!build_level(g)) break;
        }
        if (route) {
            const int live = g.pf.read_scan_code();
            if (live == kScanF10 || live == kScanEsc) break;
            if (out.record.size() >= route->size() && end == RouteEnd::Stops) break;
            const std::size_t k = std::min(out.record.size(), route->size() - 1);
            show_port(g.pf, route->empty() ? 0 : (*route)[k]);
        }
        if (g.pf.close_request_waiting()) break;  // the editor answers it
    }
    g.pf.close_all_files();
    g.pf.keyboard() = Keyboard{};
    return out;
}

}  // namespace zb::editor
