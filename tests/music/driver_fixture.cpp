/*
 * Gives a test its own temporary folder with a runtime directory, a work folder and a request log,
 * and runs the driver's control program and the music player there as child processes. Both go
 * through run, which points the child's XDG folders at private ones, feeds its input from a thread
 * and collects its output, exit status and running time. The destructor stops the driver through
 * the same runtime directory before deleting the tree. The free functions at the end build small
 * CMF and MIDI tunes as byte strings.
 */
#include "driver_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace zbtest {

namespace fs = std::filesystem;

PrivateDriver::PrivateDriver() {
    signal(SIGPIPE, SIG_IGN);  // a player that ended early does not read its input
    char pattern[] = "/tmp/zbmusic-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern must be a writable array and holds the real
    // name only afterwards.
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    runtime_ = root_ / "run";
    work_ = root_ / "work";
    log_ = root_ / "requests.jsonl";
    fs::create_directories(runtime_);
    fs::create_directories(work_);
    // The XDG rules want the runtime folder open to its owner alone, whatever the umask left.
    fs::permissions(runtime_, fs::perms::owner_all);
}

PrivateDriver::~PrivateDriver() {
    std::error_code ignored;
    // A test may have opened the folder up; the driver must still be stopped.
    fs::permissions(runtime_ / "sbsim", fs::perms::owner_all, ignored);
    sbsim({"stop"});
    // A driver that did not end when asked (a failing test) still holds its socket: it is not
    // left running.
    if (const pid_t left = driver_pid(); left > 0) kill(left, SIGKILL);
    // Deleting comes last, since both the stop command and driver_pid need the socket inside this
    // tree.
    fs::remove_all(root_, ignored);
}

RunResult PrivateDriver::start(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"start", "--output", "null", "--log", log_.string()};
    args.insert(args.end(), options.begin(), options.end());
    return sbsim(args);
}

RunResult PrivateDriver::sbsim(const std::vector<std::string>& arguments) {
    return run(ZB_SBSIM_PROGRAM, arguments, {});
}

RunResult PrivateDriver::music(const std::vector<std::string>& arguments, const RunInput& input) {
    return run(ZB_MUSIC_PROGRAM, arguments, input);
}

RunResult PrivateDriver::run(const std::string& program, const std::vector<std::string>& arguments,
                             const RunInput& input) const {
    // Everything the child needs is made before the fork: between fork and exec it calls
    // only async-signal-safe functions (the test may run threads that hold allocator locks).
    std::vector<std::string> env_strings = {"XDG_RUNTIME_DIR=" + runtime_.string(),
                                            "XDG_CONFIG_HOME=" + config().string()};
    // The two private variables replace the inherited ones; with duplicates it would be unclear
    // which value the child reads.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with("XDG_RUNTIME_DIR=") && !entry.starts_with("XDG_CONFIG_HOME="))
            env_strings.emplace_back(entry);
    }
    std::vector<char*> envp, argv = {const_cast<char*>(program.c_str())};
    // These pointers reach into env_strings, so it must not grow from here on: a reallocation
    // would leave them dangling.
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string work = work_.string();

    int out[2], err[2], in[2];
    // dup2 clears close-on-exec on the copies it makes, so the child keeps only its standard
    // streams and no stray write end delays the end of a stream.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    // With no reader left, a child that writes to its output gets SIGPIPE or EPIPE.
    if (input.streams == Streams::output_unread) {
        close(out[0]);
        // poll skips negative descriptors, and the read loop below counts this stream as finished.
        out[0] = -1;
    }
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it, not as this test process ignores it
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        dup2(in[0], STDIN_FILENO);
        if (input.streams == Streams::output_closed || input.streams == Streams::all_closed)
            close(STDOUT_FILENO);
        if (input.streams == Streams::all_closed) {
            close(STDIN_FILENO);
            close(STDERR_FILENO);
        }
        // 126 and 127 follow the shell's habit for a program that could not be started; _exit
        // leaves the buffers copied from the parent unflushed.
        if (chdir(work.c_str()) != 0) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held these write ends, its reads would never see the end of the child's
    // output.
    close(out[1]);
    close(err[1]);
    close(in[0]);
    // A thread of its own lets the delay, or a write to a full pipe, pass while the output is
    // still being read. Closing the descriptor afterwards gives the child its end of input.
    std::thread feeder([fd = in[1], input] {
        std::this_thread::sleep_for(input.stdin_delay);
        if (!input.stdin_bytes.empty()) {
            (void)!write(fd, input.stdin_bytes.data(), input.stdin_bytes.size());
        }
        close(fd);
    });
    RunResult result;
    // Both streams at once: a child that fills one pipe while the other is read would hang.
    std::vector<pollfd> streams = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[] = {&result.out, &result.err};
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        if (poll(streams.data(), streams.size(), -1) < 0 && errno != EINTR) break;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // Any event counts, including the hang-up that poll reports unasked; read then returns
            // 0 and the stream is closed.
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(streams[i].fd);
                streams[i].fd = -1;
            }
        }
    }
    int status = 0;
    // Waiting before the pipes are drained could hang on a child blocked by a full one.
    waitpid(child, &status, 0);
    // Taken before the join, so a feeder still sleeping out stdin_delay does not lengthen the
    // measured time.
    result.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    feeder.join();
    // A child ended by a signal is reported as a shell does it: SIGKILL, number 9, gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void PrivateDriver::write_file(const std::string& relative, const std::string& bytes) const {
    const fs::path path = work_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A log file that does not exist yet reads as no lines.
std::vector<std::string> PrivateDriver::log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> PrivateDriver::log_since(std::size_t mark) const {
    std::vector<std::string> lines = log();
    // mark is a number of lines already seen: 3 out of 5 leaves the last two. Clamping makes a
    // mark past the end give an empty list.
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(mark, lines.size())));
    return lines;
}

// Asks the kernel for the process behind the listening socket, so no pid file is needed; -1 means
// that nothing answered.
pid_t PrivateDriver::driver_pid() const {
    const std::string path = (runtime_ / "sbsim" / "socket").string();
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr starts zeroed and the last byte is never written, so the path stays terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ucred cred{};
    socklen_t len = sizeof cred;
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
    close(fd);
    return ok ? cred.pid : -1;
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out += static_cast<char>(v);
    return out;
}

std::string delta(uint32_t ticks) {
    // Seven bits per byte, highest group first, with the top bit set on all but the last: 960 = 7
    // * 128 + 64 becomes 0x87 0x40, and 0 is a single zero byte.
    std::string out(1, static_cast<char>(ticks & 0x7F));
    while ((ticks >>= 7) != 0) out.insert(out.begin(), static_cast<char>(0x80 | (ticks & 0x7F)));
    return out;
}

std::string cmf_file(uint16_t ticks_per_second, const std::string& music) {
    auto word = [](uint16_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    // The header fields below must add up to 40 bytes, so the instrument lies at 40 and the music
    // at 56.
    constexpr uint16_t header = 40, instrument = 16;
    std::string f = "CTMF";
    f += word(0x0101);                 // version 1.1
    f += word(header);                 // instruments
    f += word(header + instrument);    // music block
    f += word(ticks_per_second);       // ticks per quarter note
    f += word(ticks_per_second);       // clock ticks per second
    f += word(0) + word(0) + word(0);  // title, composer, remarks
    f += std::string(16, '\0');
    // The 16 channel flags start at offset 20, after the signature and eight words.
    f[20] = 1;       // channel 0 in use
    f += word(1);    // one instrument
    f += word(120);  // basic tempo
    // A plain sine-ish organ voice.
    const unsigned char voice[instrument] = {0x21, 0x21, 0x10, 0x00, 0xF0, 0xF0, 0x0F, 0x0F,
                                             0x00, 0x00, 0x01, 0,    0,    0,    0,    0};
    f.append(reinterpret_cast<const char*>(voice), instrument);
    f += music;
    // End of track after a zero delay; the explicit length is needed because the bytes begin with
    // a zero.
    f += std::string("\x00\xFF\x2F\x00", 4);
    return f;
}

// 960 ticks at 96 per second hold the note for ten seconds.
std::string held_note_cmf() {
    return cmf_file(96, delta(0) + bytes({0xC0, 0x00}) + delta(0) + bytes({0x90, 0x45, 0x7F}) +
                            delta(960) + bytes({0x80, 0x45, 0x00}));
}

// The two controller events stand 24 ticks, a quarter of a second, apart, and the note ends after
// another 24.
std::string marked_cmf() {
    return cmf_file(96, delta(0) + bytes({0xB0, 0x66, 0x01}) + delta(0) +
                            bytes({0x90, 0x45, 0x7F}) + delta(24) + bytes({0xB0, 0x66, 0x03}) +
                            delta(24) + bytes({0x80, 0x45, 0x00}));
}

std::string held_note_midi() {
    // 1920 ticks at 96 per quarter note are 20 quarter notes, ten seconds at MIDI's default tempo
    // of 120.
    const std::string track = delta(0) + bytes({0xC0, 0x00}) + delta(0) +
                              bytes({0x90, 0x45, 0x64}) + delta(1920) + bytes({0x80, 0x45, 0x00}) +
                              delta(0) + bytes({0xFF, 0x2F, 0x00});
    // The length covers the end-of-track event too and is written highest byte first, unlike the
    // words of a CMF file.
    const auto n = static_cast<uint32_t>(track.size());
    return "MThd" + bytes({0, 0, 0, 6, 0, 0, 0, 1, 0, 96}) + "MTrk" +
           bytes({int(n >> 24), int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF)}) +
           track;
}

}  // namespace zbtest
