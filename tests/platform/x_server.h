// A private virtual X server for the window tests and benchmarks: started on a free display,
// stopped when the object goes. display() is empty where Xvfb or xdotool are missing or the
// server does not start, and where a window manager was asked for and openbox is missing.
// env() also gives the programs run on it a settings folder of their own, empty at first, so
// that no player's settings change a test and no test leaves settings behind.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

class XServer {
  public:
    enum class Manager { None, Openbox };

    explicit XServer(const char* screen = "1280x1024x24", Manager manager = Manager::None) {
        if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") !=
            0)
            return;
        if (manager == Manager::Openbox && std::system("command -v openbox >/dev/null 2>&1") != 0)
            return;
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);  // made before the fork, as below
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number and its newline in two writes and dies if the second finds
        // the pipe closed, so read up to the newline (or the end, if it never starts).
        std::string number;
        char c = 0;
        while (number.size() < 16) {
            const ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty() && c == '\n') display_ = ":" + number;
        if (manager == Manager::Openbox && !display_.empty()) start_openbox();
        std::string folder = (std::filesystem::temp_directory_path() / "zbx-XXXXXX").string();
        if (mkdtemp(folder.data())) config_home_ = folder;
    }
    ~XServer() {
        if (!config_home_.empty()) std::filesystem::remove_all(config_home_);
        if (manager_pid_ > 0) {
            kill(manager_pid_, SIGTERM);
            waitpid(manager_pid_, nullptr, 0);
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }
    const std::string& config_home() const { return config_home_; }
    // The start of a command line run on this server.
    std::string env() const {
        return "DISPLAY=" + display_ + " XDG_CONFIG_HOME=" + config_home_ + " ";
    }

  private:
    // Ready once its own window is there; display() is emptied if it never comes.
    void start_openbox() {
        // Between fork and exec only async-signal-safe calls: the command is made before.
        const std::string command = "DISPLAY=" + display_ + " exec openbox >/dev/null 2>&1";
        manager_pid_ = fork();
        if (manager_pid_ == 0) {
            execlp("sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string ready = "DISPLAY=" + display_ +
                                  " timeout 10 sh -c 'until xdotool search --class openbox "
                                  ">/dev/null 2>&1; do sleep 0.1; done'";
        if (manager_pid_ < 0 || std::system(ready.c_str()) != 0) display_.clear();
    }

    pid_t pid_ = -1;
    pid_t manager_pid_ = -1;
    std::string display_;
    std::string config_home_;
};
