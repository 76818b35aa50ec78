// Play on the headless device: a game with the shipped images, set up by hand for single
// routines, or run from start_play on fixture levels with a key script and a trace.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/platform.h"

namespace zbtest {

// The run directory of the build, where zbla.pix and pal.stp are.
std::string run_dir();

// A level item from 10 map rows of 17 characters in the level source notation.
std::string level_item(const std::vector<std::string>& rows);

// A fresh game with the images captured and the frame cells Solid, for calling single
// routines; the TileMap interior and every play variable are 0. Given a level, it is built
// as the game builds it, and frames can be played with `keys` (tick 0 = now) and traced.
// A scratch folder, removed with everything in it when it goes, even when what made it
// threw half-way.
struct ScratchFolder {
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();
    std::string path;
};

struct PlayGame {
    explicit PlayGame(const std::string& level = "", const std::string& keys = "");
    ScratchFolder scratch;
    std::ostringstream trace;
    zb::Harness harness;
    zb::HeadlessDevice device;
    zb::Platform pf;
    zb::Game g;

    // Plays up to n frames, fewer when the level ends; the trace objects written meanwhile.
    // level_ended tells whether the last frame ended the level.
    std::vector<struct TraceFrame> play(int n);
    bool level_ended = false;

    void set_cell(int column, int row, zb::CellKind kind,
                  zb::CellExtra extra = zb::CellExtra::NoExtra);
    // The figure drawn at (x, y) in `frame`.
    void place_figure(float x, float y, float frame = 1);
    std::vector<uint8_t> screen() const;
};

// One trace object: its numbers by name, and its phase.
struct TraceFrame {
    std::string phase;
    std::map<std::string, double> v;
    double operator[](const std::string& name) const;
};

std::vector<TraceFrame> parse_trace(const std::string& text);

struct ScenarioResult {
    std::vector<TraceFrame> frames;  // play and hop frames
    std::string ending;              // "left" (leave_to_dos), "stopped" (tick limit), "failed"
    std::vector<uint8_t> screen;     // graphics screen when the run ended
};

struct ScenarioOptions {
    int64_t ticks = 400;
    float show_score = 1;
    std::vector<zb::ScreenshotRequest> screenshots;  // paths relative to the scratch dir
};

// Runs start_play with `levels` as levels.zb in a scratch directory and `keys` (the --keys
// format, tick 0 = start of play). Screenshot paths come back absolute in `shots`.
ScenarioResult run_scenario(const std::vector<std::string>& levels, const std::string& keys,
                            const ScenarioOptions& options = {},
                            std::vector<std::string>* shots = nullptr);

// Frames of one phase ("play" or "hop") and one level.
std::vector<TraceFrame> frames_of(const ScenarioResult& r, const std::string& phase,
                                  double level_number = 1);

// Per-frame change of a field over consecutive frames.
std::vector<double> steps_of(const std::vector<TraceFrame>& frames, const std::string& field);

}  // namespace zbtest
