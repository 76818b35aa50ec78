#include "editor/level_play.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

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

LevelPackFile::LevelPackFile(const std::string& item) {
    static std::atomic<int> counter{0};
    path_ = (std::filesystem::temp_directory_path() /
             ("zabrik-edit-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".zb"))
                .string();
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    const std::string line = item + "\r\n";
    const bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (f) std::fclose(f);
    if (!ok) throw std::runtime_error("cannot write " + path_);
}

LevelPackFile::~LevelPackFile() {
    std::remove(path_.c_str());
}

PlayResult play_level(Game& g, const std::string& item, const PortRecord* route) {
    LevelPackFile pack(item);
    PlayResult out;
    g.pf.close_all_files();
    g.pf.open_text_file(pack.path(), kLevelFile);
    reset_game_for_play(g);
    if (!build_level(g)) throw std::logic_error("a one-level pack without its level");
    if (route) show_port(g.pf, route->empty() ? 0 : (*route)[0]);
    for (;;) {
        const PlayOutcome how = run_play_frame(g);
        if (how == PlayOutcome::LeaveGame) break;  // F10
        out.record.push_back(uint8_t(g.shell.scan_code));
        ++out.frames;
        if (how == PlayOutcome::LevelEnded) {
            if (g.play.restart_requested == 0) {
                out.completed = true;
                break;
            }
            ++out.restarts;
            if (route) break;  // a route that dies has shown what it does
            if (!build_level(g)) break;
        }
        if (route) {
            const int live = g.pf.read_scan_code();
            if (live == kScanF10 || live == kScanEsc) break;
            const std::size_t k = std::min(out.record.size(), route->size() - 1);
            show_port(g.pf, route->empty() ? 0 : (*route)[k]);
        }
    }
    g.pf.close_all_files();
    g.pf.keyboard() = Keyboard{};
    return out;
}

}  // namespace zb::editor
