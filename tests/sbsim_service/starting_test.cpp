// Starting the driver as a user and as systemd do: what a start that cannot apply its options
// says, the kept volume's problems told before the driver detaches, and whatever systemd
// passes in LISTEN_FDS.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "tests/support/read_file.h"

namespace {

namespace fs = std::filesystem;
using zbtest::PrivateDriver;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Starting, AStartWithOptionsBesideARunningDriverSaysTheyWereNotApplied) {
    PrivateDriver d;
    ASSERT_EQ(d.start().status, 0);
    const fs::path wav = d.work() / "take.wav";
    const auto again = d.sbsim({"start", "--foreground", "--output", "wav:" + wav.string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "sbsim: already installed\n");
    EXPECT_TRUE(has(again.err, "options of this start were not applied")) << again.err;
    EXPECT_TRUE(has(again.err, "sbsim stop")) << again.err;
    EXPECT_FALSE(fs::exists(wav));
    // Asked for nothing it cannot give, a start beside a running driver succeeds.
    const auto plain = d.sbsim({"start"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
}

// What is wrong with sbsim.toml is said by the start itself, before the driver detaches; the
// driver starts at 100 %, and `sbsim volume` still changes the running driver.
TEST(Starting, ProblemsOfTheKeptVolumeAreToldAndVolumeStillChangesTheDriver) {
    struct Case {
        const char* what;
        std::string said;  // part of the start's standard error
        bool kept;         // `sbsim volume 40` can keep the new volume
    };
    const Case cases[] = {
        {"out of range", "volume wants a whole number from 0 to 100", true},
        {"a FIFO", "not a regular file", false},
        {"a folder", "not a regular file", false},
        {"3 MB", "larger than a settings file can be", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateDriver d;
        const fs::path file = d.config() / "sbsim" / "sbsim.toml";
        fs::create_directories(file.parent_path());
        const std::string what = c.what;
        if (what == "out of range") std::ofstream(file) << "[output]\nvolume = 150\n";
        if (what == "a FIFO") {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        }
        if (what == "a folder") fs::create_directory(file);
        if (what == "3 MB") std::ofstream(file) << std::string(3 << 20, '#');

        const auto started = d.start();
        ASSERT_EQ(started.status, 0) << started.err;
        EXPECT_TRUE(has(started.err, file.string())) << started.err;
        EXPECT_TRUE(has(started.err, c.said)) << started.err;
        EXPECT_TRUE(has(d.sbsim({"status"}).out, "volume: 100 %")) << d.sbsim({"status"}).out;

        const auto set = d.sbsim({"volume", "40"});
        EXPECT_EQ(set.out, "sbsim: volume 40 %\n");
        EXPECT_TRUE(has(d.sbsim({"status"}).out, "volume: 40 %")) << d.sbsim({"status"}).out;
        EXPECT_EQ(set.status, c.kept ? 0 : 1);
        EXPECT_EQ(has(set.err, "the volume was not kept"), !c.kept) << set.err;
    }
}

// sbsim started with the descriptors in `passed` as 3, 4... and LISTEN_FDS=`count`, with
// LISTEN_PID its own: standard output and error together, and the exit status.
struct PassedRun {
    int status = -1;
    std::string said;
};

PassedRun run_with_passed(const PrivateDriver& d, const std::vector<int>& passed,
                          const std::string& count, const std::vector<std::string>& args) {
    // Made before the fork: the child calls only async-signal-safe functions.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + d.runtime().string(),
                                    "XDG_CONFIG_HOME=" + d.config().string(), "LISTEN_FDS=" + count,
                                    "PATH=/usr/bin:/bin"};
    char pid_entry[32] = "LISTEN_PID=";
    std::vector<char*> envp = {pid_entry};
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings = {ZB_SBSIM_PROGRAM};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : arg_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Out of the way of 3, 4...: the child puts them there.
    std::vector<int> high;
    for (const int fd : passed) high.push_back(fcntl(fd, F_DUPFD_CLOEXEC, 100));
    const fs::path out = d.work() / "passed.out";
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    const pid_t child = fork();
    if (child == 0) {
        char digits[16];
        int n = 0;
        for (pid_t p = getpid(); p > 0; p /= 10) digits[n++] = char('0' + p % 10);
        char* at = pid_entry + std::strlen("LISTEN_PID=");
        while (n > 0) *at++ = digits[--n];
        *at = '\0';
        dup2(out_fd, STDOUT_FILENO);
        dup2(out_fd, STDERR_FILENO);
        for (std::size_t i = 0; i < high.size(); ++i) dup2(high[i], int(3 + i));  // no CLOEXEC
        close_range(unsigned(3 + high.size()), ~0U, 0);
        if (chdir(d.work().c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    for (const int fd : high) close(fd);
    close(out_fd);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            zbtest::read_file(out)};
}

// A Unix socket of `type`, bound at `path` and listening when it is a stream.
int unix_socket(int type, const fs::path& path) {
    const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    fs::remove(path);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << path;
    if (type == SOCK_STREAM) ::listen(fd, 8);
    return fd;
}

// The driver's socket path in its private folder, made as systemd makes it for sbsim.socket.
fs::path socket_path(const PrivateDriver& d) {
    fs::create_directories(d.runtime() / "sbsim");
    fs::permissions(d.runtime() / "sbsim", fs::perms::owner_all);
    return d.runtime() / "sbsim" / "socket";
}

TEST(Starting, WhatSystemdPassedIsNamedWhenItIsNotOneSocketAtThePath) {
    PrivateDriver d;
    const fs::path path = socket_path(d);
    const int listening = unix_socket(SOCK_STREAM, path);
    const int elsewhere = unix_socket(SOCK_STREAM, d.work() / "other");
    const int datagram = unix_socket(SOCK_DGRAM, d.work() / "datagram");
    d.write_file("plain", "x");
    const int plain = open((d.work() / "plain").c_str(), O_RDONLY | O_CLOEXEC);
    struct Case {
        const char* what;
        std::vector<int> passed;
        std::string count;
        std::string said;
    };
    const Case cases[] = {
        {"two sockets", {listening, listening}, "2", "systemd passed 2 sockets"},
        {"a plain file", {plain}, "1", "descriptor 3, which is no socket"},
        {"nothing open", {}, "1", "descriptor 3, which is not open"},
        {"a datagram socket", {datagram}, "1", "not a listening stream socket"},
        {"another path", {elsewhere}, "1", "listening at " + (d.work() / "other").string()},
        {"no number", {}, "one", "LISTEN_FDS=one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PassedRun r =
            run_with_passed(d, c.passed, c.count,
                            {"start", "--foreground", "--output", "null", "--without", "midi"});
        EXPECT_EQ(r.status, 1) << r.said;
        EXPECT_TRUE(has(r.said, c.said)) << r.said;
    }
    for (const int fd : {listening, elsewhere, datagram, plain}) close(fd);
}

// LISTEN_FDS=0 is no socket: the driver makes its own, as `sbsim start` does.
TEST(Starting, NoSocketPassedStartsAsAPlainStart) {
    PrivateDriver d;
    const PassedRun r =
        run_with_passed(d, {}, "0", {"start", "--output", "null", "--without", "midi"});
    EXPECT_EQ(r.status, 0) << r.said;
    EXPECT_EQ(r.said, "sbsim: installed\n");
    EXPECT_EQ(d.sbsim({"status"}).status, 0);
}

// A unit without --foreground: the background driver serves on systemd's socket, and after
// `sbsim stop` the socket is still there, the same one, for the next start.
TEST(Starting, APassedSocketIsKeptAsItIsInTheBackground) {
    PrivateDriver d;
    const fs::path path = socket_path(d);
    const int listening = unix_socket(SOCK_STREAM, path);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const PassedRun r =
        run_with_passed(d, {listening}, "1", {"start", "--output", "null", "--without", "midi"});
    ASSERT_EQ(r.status, 0) << r.said;
    const auto status = d.sbsim({"status"});
    EXPECT_EQ(status.status, 0) << status.out;
    EXPECT_EQ(d.sbsim({"stop"}).out, "sbsim: removed\n");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0) << "the socket file is gone";
    EXPECT_EQ(after.st_ino, before.st_ino);
    close(listening);
}

}  // namespace
