// Starting a program from a test: everything the child needs is made before the fork, so that
// between fork and exec it calls only async-signal-safe functions. A test process may run
// threads (a driver's, a feeder's), and one of them may hold the allocator's lock at the fork.
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace zbtest {

struct Spawn {
    std::vector<std::string> argv;    // argv[0] is the program's path
    std::vector<std::string> set;     // "NAME=value", over the test's own environment
    std::vector<std::string> unset;   // names taken out of it
    std::string folder;               // the working folder; "" keeps the test's
    int in = -1, out = -1, err = -1;  // descriptors for 0, 1 and 2; -1 keeps the test's
    unsigned alarm_seconds = 0;       // a SIGALRM that outlives exec, against a hang

    // The child's id, or -1 when fork failed. The child ends with 126 when it cannot enter
    // the folder, 127 when the program cannot be run.
    pid_t start() const {
        std::vector<std::string> env = set;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry(*e);
            const std::string_view name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& s : set)
                replaced = replaced || s.starts_with(std::string(name) + "=");
            for (const std::string& u : unset) replaced = replaced || name == u;
            if (!replaced) env.emplace_back(entry);
        }
        std::vector<char*> envp, args;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argv_copy = argv;
        for (std::string& a : argv_copy) args.push_back(a.data());
        args.push_back(nullptr);
        const pid_t child = fork();
        if (child != 0) return child;
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        if (alarm_seconds > 0) alarm(alarm_seconds);
        if (in >= 0) dup2(in, STDIN_FILENO);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        if (err >= 0) dup2(err, STDERR_FILENO);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
};

}  // namespace zbtest
