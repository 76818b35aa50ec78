// Running a program of the game's command line natively: found beside the game or on PATH and
// started directly with posix_spawn, its standard output collected through a pipe.
#include "game/platform/program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/music_status.h"
#include "game/platform/failure.h"

extern char** environ;

namespace zb {
namespace {

bool is_program(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program's path, or "" when there is none of that name.
std::string find_program(const std::string& name, const std::string& program_dir) {
    if (name.find('/') != std::string::npos) return is_program(name) ? name : "";
    if (!program_dir.empty() && is_program(program_dir + "/" + name))
        return program_dir + "/" + name;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        if (dir.empty()) dir = ".";
        if (is_program(dir + "/" + name)) return dir + "/" + name;
        if (colon == std::string_view::npos) return "";
        dirs.remove_prefix(colon + 1);
    }
}

// Runs the program with its standard output in a pipe; returns what it printed.
std::string run_and_collect(const std::string& path, const std::vector<std::string>& words) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) fail("run_command: pipe: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (error != 0) {
        close(out[0]);
        fail("run_command: cannot start " + path + ": " + std::strerror(error));
    }
    std::string printed;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0)
            printed.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The music player stays silent without a driver; a player who started the game from a
    // terminal hears nothing and is told why, once a run.
    static bool told_no_driver = false;  // one process is one run of the game
    if (WIFEXITED(status) && WEXITSTATUS(status) == kMusicFoundNoDriver && words[0] == "music" &&
        !told_no_driver) {
        told_no_driver = true;
        std::cerr << "zabrik: playing without music: no sound driver runs (start one with "
                     "'sbsim start', or 'systemctl --user enable --now sbsim.socket')\n";
    }
    return printed;
}

}  // namespace

std::optional<std::string> run_program(const std::vector<std::string>& words,
                                       const PlatformSetup& setup) {
    const std::string path = find_program(words[0], setup.program_dir);
    if (path.empty()) return std::nullopt;
    return run_and_collect(path, words);
}

}  // namespace zb
