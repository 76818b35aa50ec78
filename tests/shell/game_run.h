// Runs the zabrik program headless in a scratch directory of its own, with fixture data files,
// and collects what it leaves: exit status, standard output and error, the trace, the lines
// a recording music program was started with.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/read_file.h"

namespace zbtest {

// One flat trace object; values kept as their JSON text (strings without quotes).
struct TraceObject {
    std::map<std::string, std::string> fields;
    bool has(const std::string& name) const { return fields.count(name) != 0; }
    double number(const std::string& name) const;
    const std::string& text(const std::string& name) const;
};

struct RunResult {
    int exit_status = -1;
    std::string out, err;
    std::vector<TraceObject> trace;
    std::vector<std::string> music_calls;  // arguments of each music run, blank-separated

    std::vector<TraceObject> phase(const std::string& name) const;
    std::vector<std::string> commands() const;  // "command" objects of the trace
};

class GameDir {
  public:
    GameDir();
    ~GameDir();
    GameDir(const GameDir&) = delete;
    GameDir& operator=(const GameDir&) = delete;

    // Writes a file into the game's working directory.
    void write(const std::string& name, const std::string& bytes) const;
    void remove(const std::string& name) const;
    // Leaves `name` there but unreadable (a link to nothing): start-up finds it, opening fails.
    void break_file(const std::string& name) const;
    // Leaves the music program in place but not executable: it cannot be started.
    void break_music_program() const;
    // The data files a run needs to start: picture, palette, setup and an empty level file.
    void write_standard_fixtures(const std::string& setup_line = "00") const;

    // keys: the --keys script (empty = no keys). A --ticks guard is added unless given.
    RunResult run(const std::vector<std::string>& args, const std::string& keys = "") const;

    std::filesystem::path game_dir() const { return root_ / "game"; }
    std::filesystem::path out_dir() const { return root_ / "out"; }
    std::filesystem::path home_dir() const { return root_ / "home"; }  // HOME of the runs

  private:
    std::filesystem::path root_;
};

// Fixture data: a picture with a pattern in every pixel, and a palette of 252 colours.
std::string fixture_picture();
std::string fixture_palette();
// One triplet of levels + 100.
std::string triplet(int red, int green, int blue);

}  // namespace zbtest
