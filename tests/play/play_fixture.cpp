/*
 * Sets up games on the headless device for the play tests in two ways, and turns their trace text
 * into frames of named numbers. PlayGame holds one game with at most one level built into it,
 * which a test changes by hand and steps with play. run_scenario writes a whole levels.zb, runs
 * start_play until it ends, and returns the ending, the last screen and the play and hop frames.
 * Both parse the key script and open the harness before the device, platform and game are built on
 * it, and both set the process-wide working directory.
 */
#include "play_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/trace_object.h"
#include "game/assets/image_bank.h"
#include "game/assets/palette_file.h"
#include "game/assets/player_figure.h"
#include "game/levels/level_builder.h"
#include "game/levels/tile_map.h"
#include "game/platform/device.h"
#include "game/platform/failure.h"
#include "game/play/play_loop.h"
#include "game/shell/exits.h"
#include "game/shell/startup.h"
#include "tools/levels/level_source.h"

namespace fs = std::filesystem;

namespace zbtest {

std::string run_dir() {
    return ZB_TEST_RUN_DIR;
}

// Puts the rows under a "map:" header, so the level source parser checks them and its message
// becomes the exception text. The CR LF after an item is added by PlayGame and run_scenario when
// they write levels.zb.
std::string level_item(const std::vector<std::string>& rows) {
    std::string text = "map:\n";
    for (const std::string& row : rows) text += row + "\n";
    zb::levels::LevelSource source;
    std::string error;
    if (!zb::levels::parse_level_source("fixture", text, source, error)) {
        throw std::runtime_error(error);
    }
    return zb::levels::encode_level(source);
}

namespace {

// Returns the harness it was given, so that a constructor argument can open it: the device is then
// never built on an unopened harness.
zb::Harness& opened(zb::Harness& h, zb::HarnessSetup setup = {}) {
    std::string error;
    if (!h.open(std::move(setup), error)) throw std::runtime_error(error);
    return h;
}

void mark_frame_solid(zb::Game& g) {
    for (int c = 0; c <= zb::kFrameLastColumn; ++c) {
        for (int r = 0; r <= zb::kFrameLastRow; ++r) {
            if (c == 0 || c == zb::kFrameLastColumn || r == 0 || r == zb::kFrameLastRow) {
                g.levels.tile_map.cell_kind[c][r] = zb::CellKind::Solid;
            }
        }
    }
}

zb::HarnessSetup keys_setup(const std::string& keys) {
    zb::HarnessSetup setup;
    std::string error;
    if (!zb::parse_key_script(keys, setup.keys, error)) throw std::runtime_error(error);
    return setup;
}

// The setup holds only the address of the stream, so the stream has to outlive the platform.
// PlayGame therefore declares trace before pf, and run_scenario declares it outside the block of
// the game.
zb::PlatformSetup traced(std::ostringstream& out) {
    zb::PlatformSetup setup;
    setup.trace = &out;
    return setup;
}

// A folder of its own: a name made from the process id can be left over from another user.
std::string make_scratch() {
    // mkdtemp creates the folder and writes the chosen name over the six X in place, so it needs
    // this writable string, which then holds the real path.
    std::string pattern = (fs::temp_directory_path() / "zbplay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    return pattern;
}

// The last scenario's folder, kept for its screenshots until the next scenario or the end of
// the tests.
struct LastScenarioFolder {
    fs::path path;
    void replace(fs::path next) {
        // The error_code overload keeps remove_all from throwing on a file system error, which
        // matters because the destructor comes through here too.
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
        path = std::move(next);
    }
    ~LastScenarioFolder() { replace({}); }
} last_scenario;

}  // namespace

ScratchFolder::ScratchFolder() : path(make_scratch()) {}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

PlayGame::PlayGame(const std::string& level, const std::string& keys)
    : device(opened(harness, keys_setup(keys)), 0), pf(device, traced(trace)), g(pf) {
    fs::current_path(run_dir());
    pf.set_graphics_mode();
    zb::load_tile_images(g);
    mark_frame_solid(g);
    if (!level.empty()) {
        std::string path = scratch.path + "/levels.zb";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before open_text_file reads it.
        std::ofstream(path, std::ios::binary) << level << "\r\n";
        pf.open_text_file(path, 1);
        if (!zb::build_level(g)) throw std::runtime_error("no level to build");
    }
}

std::vector<TraceFrame> PlayGame::play(int n) {
    // Drops the text of earlier calls, so the returned frames are those of this call alone.
    trace.str("");
    level_ended = false;
    zb::PlayOutcome outcome = zb::PlayOutcome::Continue;
    for (int i = 0; i < n && outcome == zb::PlayOutcome::Continue; ++i) {
        outcome = zb::run_play_frame(g);
    }
    // The loop stops at any outcome other than Continue, but only LevelEnded sets the flag. With n
    // = 0 nothing is played and it stays false.
    level_ended = outcome == zb::PlayOutcome::LevelEnded;
    return parse_trace(trace.str());
}

void PlayGame::set_cell(int column, int row, zb::CellKind kind, zb::CellExtra extra) {
    g.levels.tile_map.cell_kind[column][row] = kind;
    g.levels.tile_map.cell_extra[column][row] = extra;
}

// Draws without first taking away a figure already on screen. Tests that move a drawn figure call
// draw_player_figure once before changing the position and once after.
void PlayGame::place_figure(float x, float y, float frame) {
    g.shell.player_x = x;
    g.shell.player_y = y;
    g.shell.figure_frame = frame;
    zb::draw_player_figure(g);
}

std::vector<uint8_t> PlayGame::screen() const {
    return {pf.screen(), pf.screen() + zb::kScreenWidth * zb::kScreenHeight};
}

// Throws on an unknown name instead of giving 0, so a misspelled field can't pass a comparison
// with 0.
double TraceFrame::operator[](const std::string& name) const {
    auto it = v.find(name);
    if (it == v.end()) throw std::runtime_error("trace field missing: " + name);
    return it->second;
}

std::vector<TraceFrame> parse_trace(const std::string& text) {
    std::vector<TraceFrame> frames;
    for (const zb::trace::Object& o : zb::trace::parse_lines(text)) {
        TraceFrame f;
        f.phase = o.text("phase");
        f.v.insert(o.numbers.begin(), o.numbers.end());
        frames.push_back(std::move(f));
    }
    return frames;
}

ScenarioResult run_scenario(const std::vector<std::string>& levels, const std::string& keys,
                            const ScenarioOptions& options, std::vector<std::string>* shots) {
    fs::path scratch = make_scratch();
    // Handing the folder over before anything is copied means it is still removed later if a
    // following step throws.
    last_scenario.replace(scratch);
    for (const char* name : {"zbla.pix", "pal.stp"}) {
        fs::copy_file(fs::path(run_dir()) / name, scratch / name);
    }
    {
        std::ofstream out(scratch / "levels.zb", std::ios::binary);
        for (const std::string& item : levels) out << item << "\r\n";
    }
    fs::path before = fs::current_path();
    fs::current_path(scratch);

    zb::HarnessSetup setup = keys_setup(keys);
    setup.tick_limit = options.ticks;
    for (const zb::ScreenshotRequest& shot : options.screenshots) {
        // Screenshot paths are made from the scratch folder, so the caller can still open them
        // once the working directory has been set back.
        setup.screenshots.push_back({shot.tick, (scratch / shot.path).string()});
        if (shots) shots->push_back((scratch / shot.path).string());
    }
    std::ostringstream trace;

    ScenarioResult result;
    {
        zb::Harness harness;
        zb::HeadlessDevice device(opened(harness, std::move(setup)), 0);
        zb::Platform pf(device, traced(trace));
        zb::Game g(pf);
        try {
            pf.set_graphics_mode();
            zb::load_tile_images(g);
            zb::load_palette_file(g);
            g.shell.show_score = options.show_score;
            zb::start_play(g);
        } catch (const zb::ProgramEnded&) {
            result.ending = "left";
        } catch (const zb::RunStopped&) {
            result.ending = "stopped";
        } catch (const zb::RunTimeFailure&) {
            result.ending = "failed";
        }
        harness.finish(pf);
        // The pixels are copied here because the platform that owns them is destroyed at the end
        // of this block.
        result.screen.assign(pf.screen(), pf.screen() + zb::kScreenWidth * zb::kScreenHeight);
    }
    fs::current_path(before);  // the scratch dir keeps the screenshots until the next run
    for (TraceFrame& f : parse_trace(trace.str())) {
        if (f.phase == "play" || f.phase == "hop") result.frames.push_back(std::move(f));
    }
    return result;
}

std::vector<TraceFrame> frames_of(const ScenarioResult& r, const std::string& phase,
                                  double level_number) {
    std::vector<TraceFrame> out;
    for (const TraceFrame& f : r.frames) {
        if (f.phase == phase && f["level_number"] == level_number) out.push_back(f);
    }
    return out;
}

// Entry i is the change from frame i to frame i + 1, so there is one entry fewer than frames:
// values 160, 175, 189 give 15, 14. Fewer than two frames give an empty result.
std::vector<double> steps_of(const std::vector<TraceFrame>& frames, const std::string& field) {
    std::vector<double> out;
    for (size_t i = 1; i < frames.size(); ++i)
        out.push_back(frames[i][field] - frames[i - 1][field]);
    return out;
}

}  // namespace zbtest
