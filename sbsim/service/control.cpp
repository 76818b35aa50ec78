#include "sbsim/service/control.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "common/settings_file.h"
#include "common/xdg_dirs.h"
#include "sbsim/protocol/client.h"
#include "sbsim/protocol/runtime_folder.h"
#include "sbsim/service/installation.h"
#include "sbsim/service/request_log.h"
#include "sbsim/service/server.h"
#include "sbsim/service/systemd_socket.h"
#include "sbsim/service/termination.h"

namespace sbsim::service {

namespace {

constexpr char ready_mark = '+';

const char* const default_settings =
    "# The sound driver's settings. `sbsim volume PERCENT` changes the volume and keeps it\n"
    "# here; `sbsim start --volume PERCENT` sets one for a single run.\n"
    "\n"
    "[output]\n"
    "# The music's volume in per cent, 0 to 100.\n"
    "volume = 100\n";

// $XDG_CONFIG_HOME/sbsim/sbsim.toml; "" without a home folder.
std::string settings_path() {
    const std::string config = zb::xdg::config_home();
    return config.empty() ? std::string() : config + "/sbsim/sbsim.toml";
}

// The volume kept in the settings, 100 where there is none. Only `sbsim volume` writes the
// file: starting the driver leaves a user's folders as they are.
int kept_volume() {
    std::error_code ec;
    if (settings_path().empty() || !std::filesystem::exists(settings_path(), ec)) return 100;
    zb::SettingsFile file(settings_path(), "sbsim", std::cerr);
    file.load(default_settings);
    return int(file.integer("output", "volume", 0, 100).value_or(100));
}

// An open lock file; `held` when this process got the lock.
struct Lock {
    int fd = -1;
    bool held = false;
};

Lock take_lock() {
    Lock lock;
    lock.fd = open(protocol::lock_path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    lock.held = lock.fd >= 0 && flock(lock.fd, LOCK_EX | LOCK_NB) == 0;
    return lock;
}

// Runs the driver until it is removed. `ready` gets the ready mark, or the reason it could not
// start; -1 when running in the foreground, where the reason goes to standard error.
int serve(const ServiceOptions& o, int volume, int passed, int ready) {
    block_termination_signals();
    auto fail = [ready](const std::string& why) {
        const std::string text = "sbsim: " + why + "\n";
        if (ready >= 0) {
            (void)!write(ready, text.data(), text.size());
        } else {
            std::fputs(text.c_str(), stderr);
        }
        return 1;
    };
    RequestLog log;
    if (!o.log_file.empty() && !log.open(o.log_file)) return fail("cannot write " + o.log_file);
    std::string error;
    std::unique_ptr<Installation> installed = Installation::make(o, error);
    if (!installed) return fail(error);
    Server server(installed->driver(), installed->mixer(), log);
    if (!server.listen(passed, error)) return fail(error);
    installed->mixer().set_volume(volume);
    installed->start_sound();
    if (chdir("/") != 0) return fail("cannot leave the working folder");
    if (ready >= 0) {
        (void)!write(ready, &ready_mark, 1);
        close(ready);
    } else {
        std::puts("sbsim: installed");
        std::fflush(stdout);
    }
    server.run();
    return 0;
}

// The background process keeps only its lock, the ready pipe and the socket systemd passed,
// each under its own number: the passed socket is where systemd put it.
void detach(std::initializer_list<int> kept) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    for (int std_fd = 0; std_fd < 3; ++std_fd) dup2(null, std_fd);
    if (null > 2) close(null);
    std::vector<int> keep(kept);
    std::erase_if(keep, [](int fd) { return fd < 3; });
    std::sort(keep.begin(), keep.end());
    unsigned first = 3;
    for (const int fd : keep) {
        if (unsigned(fd) > first) close_range(first, unsigned(fd) - 1, 0);
        first = unsigned(fd) + 1;
    }
    close_range(first, ~0U, 0);
}

// A driver started by hand leaves when a socket unit takes its path (it would be unreachable);
// the service systemd starts for that socket waits a moment for it to go.
bool wait_for_lock(Lock& lock) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!lock.held && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lock.held = flock(lock.fd, LOCK_EX | LOCK_NB) == 0;
    }
    return lock.held;
}

constexpr const char* options_not_applied = "sbsim: the options of this start were not applied";

}  // namespace

int start_driver(const ServiceOptions& o) {
    std::string error;
    if (!protocol::prepare_runtime_folder(error)) {
        std::fprintf(stderr, "sbsim: %s\n", error.c_str());
        return 1;
    }
    // Taken before anything else opens a descriptor, and kept as it is in either mode.
    const int taken = take_passed_socket(protocol::socket_path(), error);
    if (taken < 0) {
        std::fprintf(stderr, "sbsim: %s\n", error.c_str());
        return 1;
    }
    const int passed = taken > 0 ? taken : -1;
    Lock lock = take_lock();
    if (lock.fd < 0) {
        std::fprintf(stderr, "sbsim: cannot open %s\n", protocol::lock_path().c_str());
        return 1;
    }
    if (!lock.held && passed >= 0) wait_for_lock(lock);
    if (!lock.held) {
        std::puts("sbsim: already installed");
        if (!o.options_given) return 0;
        std::fflush(stdout);
        std::fprintf(stderr, "%s (the driver runs already: sbsim stop, then sbsim start again)\n",
                     options_not_applied);
        return 1;
    }
    // systemd listens for the driver (sbsim.socket) and starts it with the first request;
    // a driver of our own would take that socket's place.
    if (passed < 0 && someone_listens_at(protocol::socket_path())) {
        std::puts("sbsim: installed on demand (sbsim.socket)");
        if (!o.options_given) return 0;
        std::fflush(stdout);
        std::fprintf(stderr,
                     "%s: sbsim.socket starts the driver with the options of sbsim.service. To "
                     "run it with these: systemctl --user stop sbsim.socket, then sbsim start "
                     "with them (sbsim volume works on either)\n",
                     options_not_applied);
        return 1;
    }
    // Read now, while the problems of the file can still be told (the background driver has
    // no standard error; the service's goes to its journal).
    const int volume = o.volume ? *o.volume : kept_volume();
    if (o.foreground) return serve(o, volume, passed, -1);

    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "sbsim: cannot start the driver: pipe2: %s\n", std::strerror(errno));
        return 1;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "sbsim: cannot start the driver: fork: %s\n", std::strerror(errno));
        close(ready[0]);
        close(ready[1]);
        return 1;
    }
    if (child == 0) {
        close(ready[0]);
        detach({lock.fd, ready[1], passed});
        _exit(serve(o, volume, passed, ready[1]));
    }
    close(ready[1]);
    close(lock.fd);  // the lock stays with the child, which shares it
    if (passed >= 0) close(passed);
    std::string said;
    char c;
    while (read(ready[0], &c, 1) == 1) said += c;
    close(ready[0]);
    if (said == std::string(1, ready_mark)) {
        std::puts("sbsim: installed");
        return 0;
    }
    std::fputs(said.empty() ? "sbsim: the driver ended before it was installed\n" : said.c_str(),
               stderr);
    return 1;
}

int stop_driver() {
    protocol::Client client;
    protocol::Request remove;
    remove.kind = protocol::RequestKind::own;
    remove.own = protocol::OwnRequest::remove;
    if (!client.connect() || !client.call(remove)) {
        std::puts("sbsim: not installed");
        return 0;
    }
    client.close();
    // Removed means gone: wait for the process to let go of its lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        Lock lock = take_lock();
        if (lock.fd >= 0) close(lock.fd);
        if (lock.held || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::puts("sbsim: removed");
    return 0;
}

int set_volume(int percent) {
    // The running driver changes whether or not the file takes the new volume.
    std::string not_kept;
    const std::string path = settings_path();
    if (path.empty()) {
        not_kept = "no home folder to keep it in";
    } else {
        zb::SettingsFile file(path, "sbsim", std::cerr);
        file.load(default_settings);
        file.set("output", "volume", std::to_string(percent));
        if (!file.save(not_kept) && not_kept.empty()) not_kept = "cannot write " + path;
    }
    protocol::Client client;
    protocol::Request volume;
    volume.kind = protocol::RequestKind::own;
    volume.own = protocol::OwnRequest::volume;
    volume.offset = uint16_t(percent);
    int status = 0;
    if (!client.connect()) {
        if (not_kept.empty()) {
            std::printf("sbsim: volume %d %%, from the next start (not installed)\n", percent);
        } else {
            std::printf("sbsim: not installed: the volume is unchanged\n");
            status = 1;
        }
    } else if (const std::optional<protocol::Answer> answer = client.call(volume); !answer) {
        if (not_kept.empty()) {
            std::printf("sbsim: volume %d %%, from the next start (installed, but busy)\n",
                        percent);
        } else {
            std::printf("sbsim: installed, but busy: the volume is unchanged\n");
        }
        status = 4;
    } else {
        std::puts(answer->text.c_str());
    }
    if (!not_kept.empty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "sbsim: the volume was not kept for the next start: %s\n",
                     not_kept.c_str());
        if (status == 0) status = 1;
    }
    return status;
}

int show_status() {
    protocol::Client client;
    protocol::Request status;
    status.kind = protocol::RequestKind::own;
    status.own = protocol::OwnRequest::status;
    if (!client.connect()) {
        std::puts("sbsim: not installed");
        return 3;
    }
    // A driver that takes the connection but does not answer is there, just not free.
    const std::optional<protocol::Answer> answer = client.call(status);
    if (!answer) {
        std::puts("sbsim: installed, but busy");
        return 4;
    }
    std::fputs(answer->text.c_str(), stdout);
    return 0;
}

}  // namespace sbsim::service
