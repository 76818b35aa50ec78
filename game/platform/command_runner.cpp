// run_command: starts a program directly, never through a shell, so no text handed to it can
// run anything else. Its standard output appears at the text cursor.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "game/platform/device.h"
#include "game/platform/failure.h"
#include "game/platform/platform.h"
#include "game/platform/platform_state.h"
#include "game/platform/trace_json.h"

extern char** environ;

namespace zb {
namespace {

// Counted over the whole line, blanks included and before any splitting: 124 characters pass, 125
// fail.
constexpr std::size_t kLongestCommand = 124;

// A run of spaces or tabs is one separator, and quotes have no special meaning: a "b c" gives the
// three words a, "b and c".
std::vector<std::string> split_at_blanks(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // The word is empty only when trailing blanks reached the end of the line.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// stat follows links, so a link to a regular file counts. Execute permission is not tested here;
// without it the start itself fails.
bool is_program(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program's path, or "" when there is none of that name.
std::string find_program(const std::string& name, const std::string& program_dir) {
    // A name with a slash is already a path, so neither program_dir nor PATH is searched.
    if (name.find('/') != std::string::npos) return is_program(name) ? name : "";
    if (!program_dir.empty() && is_program(program_dir + "/" + name))
        return program_dir + "/" + name;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // An empty entry means the current directory: "/bin::/usr/bin" searches /bin, then ".",
        // then /usr/bin.
        if (dir.empty()) dir = ".";
        if (is_program(dir + "/" + name)) return dir + "/" + name;
        if (colon == std::string_view::npos) return "";
        dirs.remove_prefix(colon + 1);
    }
}

// Runs the program with its standard output in a pipe; returns what it printed.
std::string run_and_collect(const std::string& path, const std::vector<std::string>& words) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made by dup2 on its standard
    // output does not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0) fail("run_command: pipe: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // The pointers lead into `words`, which must stay unchanged until the program has started. The
    // program sees its name as typed, not the path found.
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // posix_spawn returns the error number, so errno is not consulted.
    const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before reading starts: while it is open, read would never
    // report the end of the output.
    close(out[1]);
    if (error != 0) {
        close(out[0]);
        fail("run_command: cannot start " + path + ": " + std::strerror(error));
    }
    std::string printed;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        // An interrupted read is tried again; another error ends the loop and keeps what has
        // arrived.
        if (n > 0)
            printed.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    int status;
    // Waiting reaps the child, so no zombie stays behind. Its exit status is not used: a program
    // that fails still has its output printed.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return printed;
}

}  // namespace

void Platform::run_command(std::string_view command) {
    PlatformState& s = *state_;
    // Traced before the checks, so commands that are too long, blank or unknown appear in the
    // trace too.
    if (std::ostream* trace = s.setup.trace) {
        *trace << "{\"tick\":" << clock_step() << ",\"phase\":\"command\",\"command\":";
        write_json_string(*trace, command);
        *trace << "}\n";
    }
    if (command.size() > kLongestCommand)
        fail("run_command: command of " + std::to_string(command.size()) + " characters");
    const std::vector<std::string> words = split_at_blanks(command);
    if (words.empty()) return;
    const std::string path = find_program(words[0], s.setup.program_dir);
    if (path.empty()) {
        // Like a command interpreter that knows no such command: the game goes on.
        if (s.setup.verbose) std::cerr << "zabrik: no program " << words[0] << " to run\n";
        return;
    }
    const std::string printed = run_and_collect(path, words);
    // A final newline adds no empty line, but one in the middle does: "a\n\nb\n" prints "a", ""
    // and "b".
    std::size_t start = 0;
    while (start < printed.size()) {
        std::size_t end = printed.find('\n', start);
        if (end == std::string::npos) end = printed.size();
        std::string line = printed.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        print_text(line);
        start = end + 1;
    }
}

}  // namespace zb
