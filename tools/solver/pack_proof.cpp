/*
 * Plays the whole game headless on a key script and reads its trace to learn when a level starts
 * and how many levels get completed. On these runs a pack's script is built up one level at a
 * time, each start tick measured by playing the script so far from the title, and the finished
 * script is played once more before it is returned. Splitting goes the other way on the text
 * alone, turning the script's ticks back into frames of each level. The runs read the settings
 * from the current folder, so that must be set before they are called.
 */
#include "tools/solver/pack_proof.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "common/data_path.h"
#include "common/regular_file.h"
#include "common/temp_file.h"
#include "common/trace_object.h"
#include "game/file_names.h"
#include "game/game.h"
#include "game/platform/device.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/key_script.h"
#include "game/shell/exits.h"
#include "game/shell/startup.h"
#include "tools/solver/proof_script.h"

namespace zb::solver {

namespace {

// Ticks a game may run past a proof's last key before it counts as stuck.
constexpr int64_t kTicksAfterLastKey = 3000;

// Any pressed key other than Right or Left comes out as Up, so callers check is_route_key first. A
// release is Neutral whichever key it names.
Port port_of(const KeyEvent& e) {
    if (!e.down) return Port::Neutral;
    const std::string name = e.key->name;
    return name == "Right" ? Port::Right : name == "Left" ? Port::Left : Port::Up;
}

// The last key of a frame is what the port shows in it.
void add_step(RouteSteps& steps, int64_t frame, Port p) {
    // Fed in frame order, this keeps one step per frame with frames strictly rising: Right then
    // Up, both in frame 5, leaves only {5, Up}.
    if (!steps.empty() && steps.back().frame == frame)
        steps.back().port = p;
    else
        steps.push_back({frame, p});
}

bool is_route_key(const KeyEvent& e) {
    const std::string name = e.key->name;
    return name == "Right" || name == "Left" || name == "Up";
}

// The current folder's settings with the music off: a proof run plays no music.
class QuietSettings {
  public:
    // The file belongs to this object, which therefore has to outlive the run that reads it.
    QuietSettings() : file_("zabrik-proof", quiet_line()) {}
    const std::string& path() const { return file_.path(); }

  private:
    static std::string quiet_line() {
        std::string text, error;
        (void)files::read_regular_file(kSetupFile, text, error);  // none: the defaults
        // Only the first line is kept, without its line ending; its first character is the music
        // setting, and the rest of the line stays as the folder has it.
        std::string line = text.substr(0, text.find_first_of("\r\n"));
        // Gives line[0] a character to overwrite when there are no settings or the first line is
        // blank.
        if (line.empty()) line = "0";
        line[0] = '0';
        return line + "\r\n";
    }
    files::TempFile file_;
};

// Runs the game on `script`; its trace, and whether the game ended by itself.
std::string run_game(const std::string& script, const std::string& pack, int64_t limit,
                     bool& ended) {
    HarnessSetup setup;
    std::string error;
    // A script that does not parse throws here, so it never shows up as a level that was not
    // reached.
    if (!parse_key_script(script, setup.keys, error)) throw std::runtime_error(error);
    setup.tick_limit = limit;
    Harness harness;
    if (!harness.open(std::move(setup), error)) throw std::runtime_error(error);
    HeadlessDevice device(harness, 0);
    std::ostringstream trace;
    PlatformSetup ps;
    ps.trace = &trace;
    QuietSettings settings;
    ps.file_paths[kLevelsFile] = pack;
    ps.file_paths[kSetupFile] = settings.path();
    Platform pf(device, ps);
    Game g(pf);
    ended = false;
    // Only ProgramEnded sets `ended`. A run that is stopped still returns the trace written up to
    // then, which is what the callers search.
    try {
        run_start_up_sequence(g);
    } catch (const RunStopped&) {
    } catch (const ProgramEnded&) {
        ended = true;
    }
    return trace.str();
}

// The base for tick limits: with a last key in tick 900 the game may run to tick 3900. A script
// without keys, or one that does not parse, counts as 0.
int64_t last_tick(const std::string& script) {
    std::vector<KeyEvent> events;
    std::string error;
    if (!parse_key_script(script, events, error) || events.empty()) return 0;
    return events.back().tick;
}

}  // namespace

std::vector<std::string> game_data_places(const std::string& given) {
    std::error_code ec;
    std::vector<std::string> places = {std::filesystem::current_path(ec).string()};
    for (const std::string& folder : data_folders(given)) places.push_back(folder);
    return places;
}

std::string game_data_folder(const std::vector<std::string>& places) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const std::string& place : places)
        if (fs::exists(fs::path(place) / kPictureFile, ec) &&
            fs::exists(fs::path(place) / kPaletteFile, ec))
            return place;
    return "";
}

// Right, Right, Up becomes {0, Right}, {2, Up}. An empty route gives no steps at all.
RouteSteps steps_of(const Route& route) {
    RouteSteps steps;
    for (std::size_t k = 0; k < route.size(); ++k)
        if (k == 0 || route[k] != route[k - 1]) steps.push_back({int64_t(k), route[k]});
    return steps;
}

std::string level_proof_text(const Route& route, const std::string& heading) {
    ScriptWriter writer;
    writer.comment(heading);
    // Starts at 1 because the port of frame 0 is left over from before the level and no key of the
    // proof can set it.
    for (std::size_t k = 1; k < route.size(); ++k) writer.show(int64_t(k), route[k]);
    return writer.text();
}

bool parse_level_proof(const std::string& text, RouteSteps& steps, std::string& error) {
    std::vector<KeyEvent> events;
    if (!parse_key_script(text, events, error)) return false;
    // Frame 0 starts as Neutral, so the result has at least one step even for a text without keys;
    // a key in tick 0 replaces it.
    steps.assign(1, {0, Port::Neutral});
    for (const KeyEvent& e : events) {
        if (!is_route_key(e)) {
            error = std::string("a level proof holds only Right, Left and Up, not ") + e.key->name;
            return false;
        }
        add_step(steps, e.tick, port_of(e));
    }
    return true;
}

int64_t level_start_tick(const std::string& script, int level, int64_t limit,
                         const std::string& pack) {
    bool ended = false;
    // The run goes on to its end or to `limit` before the trace is looked at; the first play frame
    // of the level then gives the tick.
    for (const trace::Object& o : trace::parse_lines(run_game(script, pack, limit, ended))) {
        if (o.text("phase") == "play" && o.number("level_number") == level)
            return int64_t(o.number("tick"));
    }
    return -1;
}

int completed_levels(const std::string& script, const std::string& pack, int64_t limit) {
    bool ended = false;
    int reached = 0;
    for (const trace::Object& o : trace::parse_lines(run_game(script, pack, limit, ended))) {
        // The highest level seen in play. If the run stops during level 4, three levels are
        // complete; if the game ends after level 4, four are.
        if (o.text("phase") == "play") reached = std::max(reached, int(o.number("level_number")));
    }
    // The game ends by itself only when the pack is used up after its last level.
    return ended ? reached : reached - 1;
}

bool compose_pack_proof(const std::string& pack, const std::vector<PackLevel>& levels,
                        std::string& script, std::string& error) {
    ScriptWriter writer;
    script = kStartGame;
    for (std::size_t n = 1; n <= levels.size(); ++n) {
        const PackLevel& level = levels[n - 1];
        const int64_t t0 =
            level_start_tick(script, int(n), last_tick(script) + kTicksAfterLastKey, pack);
        if (t0 < 0) {
            // Level n is entered only through the exit of level n - 1, so a missing start is the
            // fault of the proof before it.
            error = n == 1 ? "the game does not reach the first level of " + pack
                           : "the proof of level " + std::to_string(n - 1) + " (" +
                                 levels[n - 2].name + ") does not reach its exit";
            return false;
        }
        // Frames rise from step to step, so checking the last one covers the level.
        if (!level.steps.empty() && t0 + level.steps.back().frame > kLastScriptTick) {
            error = "the proofs run past tick " + std::to_string(kLastScriptTick) +
                    ", the last a key script may name, in level " + std::to_string(n) + " (" +
                    level.name + ")";
            return false;
        }
        writer.comment("level " + std::to_string(n) + " from tick " + std::to_string(t0) + ": " +
                       level.name);
        // The level's first frame shows what was left over from before: a key of its own
        // counts from the second frame on.
        for (std::size_t i = 0; i < level.steps.size(); ++i) {
            // Steps {0, Neutral}, {1, Right} both land on frame 1, so the first is dropped and
            // only Right is written. With {0, Right}, {5, Up} and t0 = 200, the keys fall in ticks
            // 201 and 205.
            const int64_t frame = std::max<int64_t>(level.steps[i].frame, 1);
            if (i + 1 < level.steps.size() &&
                std::max<int64_t>(level.steps[i + 1].frame, 1) == frame)
                continue;
            writer.show(t0 + frame, level.steps[i].port);
        }
        // The next round plays this text to find where the following level starts, so it must
        // already hold this level's keys.
        script = kStartGame + writer.text();
    }
    // The last level has no next start to prove its exit, so the full script is played once more.
    const int done = completed_levels(script, pack, last_tick(script) + kTicksAfterLastKey);
    if (done < int(levels.size())) {
        error = "the proof of level " + std::to_string(done + 1) + " (" + levels[done].name +
                ") does not reach its exit";
        return false;
    }
    // Added only after the check. It does not begin with "# level ", so split_pack_proof passes
    // over it.
    script = "# Starts the game and completes the " + std::to_string(levels.size()) +
             " levels of the pack by their exits.\n" + script;
    return true;
}

bool split_pack_proof(const std::string& script, std::vector<PackLevel>& levels,
                      std::string& error) {
    levels.clear();
    std::istringstream in(script);
    std::string line;
    int64_t t0 = 0, frames = 0;  // frames: of the levels before this one, played in turn
    int number = 0;
    const std::string heading = "# level ";
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind(heading, 0) == 0) {
            const auto from = line.find(" from tick ");
            // Searching from the tick onwards leaves a name that itself contains ": " whole.
            const auto colon = line.find(": ", from == std::string::npos ? 0 : from);
            if (from == std::string::npos || colon == std::string::npos) {
                error = std::to_string(number) + ": a level heading needs 'from tick T: NAME'";
                return false;
            }
            // 11 is the length of " from tick ". The number must fill everything up to the colon,
            // so "48x" is refused.
            const char* first = line.data() + from + 11;
            const char* last = line.data() + colon;
            const auto [end, ec] = std::from_chars(first, last, t0);
            if (ec != std::errc{} || end != last || t0 < 0) {
                error = std::to_string(number) + ": no tick in the level heading";
                return false;
            }
            // A level lasts at least until its last key, so the sum is the least tick count the
            // earlier levels need: last keys in frames 300 and 200 make 500.
            if (!levels.empty()) frames += levels.back().steps.back().frame;
            // The port carries over from the level before; the first frame ignores it.
            const Port held = levels.empty() ? Port::Neutral : levels.back().steps.back().port;
            // The step at frame 0 means steps.back() always exists for the checks on the keys that
            // follow.
            levels.push_back({line.substr(colon + 2), {{0, held}}});
            continue;
        }
        if (levels.empty()) continue;  // the start of the game
        std::vector<KeyEvent> events;
        if (!parse_key_script(line, events, error)) {
            error = std::to_string(number) + ": " + error;
            return false;
        }
        RouteSteps& steps = levels.back().steps;
        for (const KeyEvent& e : events) {
            const int64_t k = e.tick - t0;
            // Keys may share a frame but not go back. In a level from tick 480, a key in tick 495
            // is frame 15, and one in tick 490 after it is refused.
            if (k < 0 || k < steps.back().frame || !is_route_key(e)) {
                error = std::to_string(number) + ": not a key of this level";
                return false;
            }
            if (frames + k > kLastScriptTick) {
                error = std::to_string(number) +
                        ": the levels, played one after the other, run "
                        "past tick " +
                        std::to_string(kLastScriptTick) + ", the last a key script may name";
                return false;
            }
            add_step(steps, k, port_of(e));
        }
    }
    return true;
}

}  // namespace zb::solver
