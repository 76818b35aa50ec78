/*
 * Runs the real game program in a throwaway folder and gathers what it leaves behind into a
 * RunResult. A GameDir sets up a private copy of the program, a recording music script and a
 * folder for data files; a test fills that folder first, then calls run(), which starts the game
 * headless, waits for it and reads back its output, trace and music log. Results are held as
 * strings and objects, so they outlive the folder, which goes with the GameDir. One GameDir can
 * run several times, as each run clears the previous trace and log. The fixture builders supply
 * valid data files that tests use whole or damage.
 */
#include "game_run.h"

#include "tests/support/spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/trace_object.h"

namespace fs = std::filesystem;

namespace zbtest {
namespace {

constexpr unsigned kRunSeconds = 60;

// A malformed line throws, so a damaged trace fails the test instead of losing a record unnoticed.
// Values stay text here; number() converts them on request.
TraceObject parse_trace_line(const std::string& line) {
    zb::trace::Object o;
    std::string error;
    if (!zb::trace::parse_object(line, o, error))
        throw std::runtime_error("trace line " + line + ": " + error);
    TraceObject object;
    object.fields.insert(o.fields.begin(), o.fields.end());
    return object;
}

fs::path zabrik_program() {
    return fs::path(ZABRIK_PROGRAM);
}

}  // namespace

double TraceObject::number(const std::string& name) const {
    auto it = fields.find(name);
    if (it == fields.end()) throw std::runtime_error("trace object without " + name);
    return std::stod(it->second);
}

const std::string& TraceObject::text(const std::string& name) const {
    auto it = fields.find(name);
    if (it == fields.end()) throw std::runtime_error("trace object without " + name);
    return it->second;
}

// Matches are copies in trace order. Records without a phase are passed over, hence the has() test
// before text(), which throws on a missing field.
std::vector<TraceObject> RunResult::phase(const std::string& name) const {
    std::vector<TraceObject> found;
    for (const auto& o : trace)
        if (o.has("phase") && o.text("phase") == name) found.push_back(o);
    return found;
}

// These are the command lines the game traced, while music_calls holds what the music script
// received; the two differ when a command could not be started.
std::vector<std::string> RunResult::commands() const {
    std::vector<std::string> found;
    for (const auto& o : phase("command")) found.push_back(o.text("command"));
    return found;
}

GameDir::GameDir() {
    // mkdtemp overwrites the X characters in place, so it needs a writable string, which then
    // holds the real path.
    std::string pattern = (fs::temp_directory_path() / "zbshell-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "game");
    fs::create_directories(root_ / "out");
    // The game finds its music program beside itself first, so a private copy of the game
    // runs a recording music program and never the real one.
    std::error_code no_link;
    // A hard link is cheap but cannot cross file systems; in that case the program is copied.
    fs::create_hard_link(zabrik_program(), root_ / "bin" / "zabrik", no_link);
    if (no_link) fs::copy_file(zabrik_program(), root_ / "bin" / "zabrik");
    const fs::path music = root_ / "bin" / "music";
    // Each call appends one line with its arguments joined by blanks.
    std::ofstream(music) << "#!/bin/sh\necho \"$*\" >> '" << (root_ / "out" / "music.log").string()
                         << "'\n";
    fs::permissions(music, fs::perms::owner_all);
}

// The error code overload keeps a failed removal from throwing out of the destructor.
GameDir::~GameDir() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void GameDir::write(const std::string& name, const std::string& bytes) const {
    fs::remove(game_dir() / name);  // a broken file becomes a plain one again
    std::ofstream(game_dir() / name, std::ios::binary) << bytes;
}

void GameDir::remove(const std::string& name) const {
    fs::remove(game_dir() / name);
}

// A link to nothing keeps the name in the folder while opening it fails, even for root, whom
// permission bits would not stop. remove() instead makes the file missing, which the game reports
// differently.
void GameDir::break_file(const std::string& name) const {
    fs::remove(game_dir() / name);
    fs::create_symlink(root_ / "nothing-here", game_dir() / name);
}

void GameDir::break_music_program() const {
    fs::permissions(root_ / "bin" / "music", fs::perms::owner_read | fs::perms::owner_write);
}

// Replaces all four files, so call it before writing or breaking any of them for a case.
void GameDir::write_standard_fixtures(const std::string& setup_line) const {
    write("zbla.pix", fixture_picture());
    write("pal.stp", fixture_palette() + "\r\n");
    write("setup.zb", setup_line + "\r\n");
    write("levels.zb", "");  // there, as start-up asks; a test that plays writes its levels
}

RunResult GameDir::run(const std::vector<std::string>& args, const std::string& keys) const {
    std::vector<std::string> argv = {(root_ / "bin" / "zabrik").string(), "--headless", "--trace",
                                     (out_dir() / "trace.jsonl").string()};
    if (!keys.empty()) {
        std::ofstream(out_dir() / "keys.txt") << keys;
        argv.push_back("--keys");
        argv.push_back((out_dir() / "keys.txt").string());
    }
    bool has_ticks = false;
    for (const auto& a : args) has_ticks = has_ticks || a == "--ticks";
    argv.insert(argv.end(), args.begin(), args.end());
    if (!has_ticks) {  // a game that never ends must not hang the test
        argv.push_back("--ticks");
        argv.push_back("100000");
    }
    // Without this, a run that ends before writing a trace or calling the music script would show
    // the results of the run before.
    fs::remove(out_dir() / "trace.jsonl");
    fs::remove(out_dir() / "music.log");

    // The user's own settings and folders stay out of reach: a home of the run's own.
    const int out =
        open((out_dir() / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err =
        open((out_dir() / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Spawn run;
    run.argv = argv;
    run.set = {"HOME=" + (root_ / "home").string()};
    // These variables would take precedence over the folders under HOME. That home stays for the
    // life of the GameDir, so a settings copy made in one run is there in the next.
    run.unset = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR"};
    run.folder = game_dir().string();
    run.out = out;
    run.err = err;
    run.alarm_seconds = kRunSeconds;  // a game that hangs is killed, not waited for
    const pid_t pid = run.start();
    close(out);
    close(err);
    int status = 0;
    waitpid(pid, &status, 0);

    RunResult r;
    // Death by a signal gives 128 plus its number, as in a shell: an abort, signal 6, gives 134,
    // which cannot be taken for 0 or for the tick limit's 124.
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_file(out_dir() / "stdout");
    r.err = read_file(out_dir() / "stderr");
    std::istringstream trace(read_file(out_dir() / "trace.jsonl"));
    for (std::string line; std::getline(trace, line);)
        if (!line.empty()) r.trace.push_back(parse_trace_line(line));
    std::istringstream music(read_file(out_dir() / "music.log"));
    for (std::string line; std::getline(music, line);) r.music_calls.push_back(line);
    return r;
}

std::string fixture_picture() {
    // Header: identifier, then segment A000, offset 0, length 64000 (little-endian words).
    std::string pix = {'\xFD', '\x00', '\xA0', '\x00', '\x00', '\x00', '\xFA'};
    // Blocks 3 pixels wide and 5 high, with values from 1 to 250 and never 0. The last pixel is 1
    // + (106 + 39 * 7) % 250 = 130.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) pix += char(1 + (x / 3 + y / 5 * 7) % 250);
    return pix;
}

// Levels are not checked, so a test can build a bad one: 64 becomes code 164, just past the valid
// 100 to 163.
std::string triplet(int red, int green, int blue) {
    return {char(red + 100), char(green + 100), char(blue + 100)};
}

// Gives 756 characters and no line end, which callers add if they want it. Entry 70 has levels 6,
// 18 and 42; colours repeat every 64 entries, so entry 6 has the same.
std::string fixture_palette() {
    std::string pal;
    for (int e = 1; e <= 252; ++e) pal += triplet(e % 64, (e * 3) % 64, (e * 7) % 64);
    return pal;
}

}  // namespace zbtest
