// The editor's window on the headless device: a level and a key script in, what the status
// line said out. The run works in a temporary folder with the game's data (as the editor
// works in the data folder), removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/edit_session.h"
#include "editor/editor_window.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/key_script.h"
#include "tests/support/read_file.h"

namespace zbtest {

struct EditorOutcome {
    bool left = false;            // by F10, not at the tick limit
    std::string said;             // the status line's messages, a line each
    std::vector<uint8_t> screen;  // the last picture, 320 x 200 palette indices
    std::string next;             // the level to open next
    std::string title;            // the window's, at the end
};

class EditorFolder {
  public:
    EditorFolder() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "zb-editor-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        dir_ = pattern;
        for (const char* f : {"zbla.pix", "pal.stp"})
            fs::copy_file(fs::path(ZB_RUN_DIR) / f, dir_ / f);
        std::ofstream(dir_ / "setup.zb") << "0\r\n";
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~EditorFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        // A test may have taken the write permission away.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    EditorFolder(const EditorFolder&) = delete;
    EditorFolder& operator=(const EditorFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const { return read_file(dir_ / name); }
    // The next runs' window is closed at these ticks, as by its close button.
    void close_window_at(std::vector<int64_t> ticks) { closes_ = std::move(ticks); }

    // Runs the window on `session` with `keys` (the --keys format) until F10 or `ticks`;
    // `mouse` waits for the first frame.
    EditorOutcome run(zb::editor::EditSession& session, const std::string& keys,
                      int64_t ticks = 400, const std::string& pack = "pack.zb",
                      std::span<const zb::MouseEvent> mouse = {}) const {
        zb::HarnessSetup setup;
        std::string error;
        if (!zb::parse_key_script(keys, setup.keys, error)) throw std::runtime_error(error);
        setup.tick_limit = ticks;
        zb::Harness harness;
        if (!harness.open(std::move(setup), error)) throw std::runtime_error(error);
        zb::HeadlessDevice device(harness, 0);
        for (int64_t tick : closes_) device.close_at(tick);
        zb::Platform pf(device);
        for (const zb::MouseEvent& e : mouse) pf.deliver_mouse(e);
        std::ostringstream said;
        EditorOutcome out;
        try {
            zb::editor::EditorWindow window(pf, session, path(pack), said);
            out.next = window.run();
            out.left = true;
        } catch (const zb::RunStopped&) {
        }
        out.said = said.str();
        out.title = pf.title();
        out.screen.assign(pf.screen(), pf.screen() + zb::kScreenWidth * zb::kScreenHeight);
        return out;
    }

  private:
    std::filesystem::path dir_, old_;
    std::vector<int64_t> closes_;
};

// A key held with Ctrl: "TICK down Ctrl", the key tapped, Ctrl up.
inline std::string ctrl_key(int tick, const char* key) {
    return std::to_string(tick) + " down Ctrl\n" + std::to_string(tick + 1) + " tap " + key + "\n" +
           std::to_string(tick + 3) + " up Ctrl\n";
}

// A key held with Ctrl and Shift.
inline std::string ctrl_shift_key(int tick, const char* key) {
    return std::to_string(tick) + " down Ctrl\n" + std::to_string(tick) + " down LeftShift\n" +
           std::to_string(tick + 1) + " tap " + key + "\n" + std::to_string(tick + 3) +
           " up LeftShift\n" + std::to_string(tick + 3) + " up Ctrl\n";
}

// A key held with Shift.
inline std::string shift_key(int tick, const char* key) {
    return std::to_string(tick) + " down LeftShift\n" + std::to_string(tick + 1) + " tap " + key +
           "\n" + std::to_string(tick + 3) + " up LeftShift\n";
}

}  // namespace zbtest
