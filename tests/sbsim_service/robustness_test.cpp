/*
 * Feeds a running driver broken, oversized, half-sent and random requests, unsuitable descriptors
 * and a foreign user, and checks that it refuses or ignores them and keeps working. Each test gets
 * its own started driver and talks to it over raw socket connections, mostly built with the
 * framing and encoding helpers of the protocol. The tests end in expect_serving, a fresh
 * connection plus a player run, or in a count of the driver's open descriptors. Waits for an
 * answer are bounded by a five second receive timeout, so a hung driver shows up as a failed
 * check.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "raw_client.h"

namespace {

using namespace sbsim::protocol;
using namespace zbtest;

// The assertion in SetUp is fatal, so a test body does not run when its driver did not start.
class Abuse : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(d.start().status, 0); }
    PrivateDriver d;
};

TEST_F(Abuse, MalformedRequestsGetAnErrorAnswerOnAConnectionThatStaysUsable) {
    // In the 'F' payloads eight bytes follow the kind, then the length of the name, then the name:
    // the fourth announces 5 bytes and brings only 'A'.
    const std::vector<std::vector<uint8_t>> payloads = {
        {},
        {'Z', 1, 2},
        {'F', 1, 0},                               // cut short
        {'F', 1, 0, 0, 0, 0, 0, 0, 0, 5, 'A'},     // name longer than sent
        {'F', 1, 0, 0, 0, 0, 0, 0, 0, 0, 'x'},     // bytes after the end
        {'F', 0, 1, 0, 0, 0, 0, 0, 0, 2, 'A', 0},  // a NUL in the name
        {'E', 0, 0},
        {'O', 9, 0, 0, 0, 0},                // unknown own request
        {'F', 0, 1, 0, 0, 0, 0, 0, 0, 200},  // name over the limit
    };
    // One connection carries all the payloads. Their frames have correct lengths, so the driver
    // can skip a bad payload and find the next frame; if it lost its place, a later answer would
    // be missing or wrong.
    const Raw raw(d);
    ASSERT_TRUE(raw.connected);
    for (const auto& p : payloads) {
        ASSERT_TRUE(raw.send_bytes(frame(p)));
        const auto a = raw.answer();
        ASSERT_TRUE(a) << p.size();
        EXPECT_FALSE(a->ok);
        EXPECT_EQ(a->text, "malformed request");
    }
    ASSERT_TRUE(raw.send(availability()));
    const auto a = raw.answer();
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->ok);
    expect_serving(d);
}

TEST_F(Abuse, AnOversizedRequestIsRefusedAndItsConnectionClosed) {
    // The smallest length over the limit and the largest 32-bit one.
    for (const uint32_t length : {uint32_t{max_payload + 1}, uint32_t{0xFFFFFFFF}}) {
        const Raw raw(d);
        std::vector<uint8_t> bytes(frame_header_size);
        // The length goes out lowest byte first. Only 100 bytes follow it, far fewer than
        // announced, so the refusal has to come from the header alone.
        for (std::size_t i = 0; i < frame_header_size; ++i)
            bytes[i] = static_cast<uint8_t>(length >> (8 * i));
        bytes.resize(bytes.size() + 100, 'F');
        ASSERT_TRUE(raw.send_bytes(bytes));
        const auto a = raw.answer();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text, "request too large");
        EXPECT_TRUE(raw.closed_by_driver());
    }
    expect_serving(d);
}

TEST_F(Abuse, AHalfSentRequestHoldsUpNobodyAndIsCutOff) {
    const Raw stalled(d);
    const auto whole = frame(encode_request(availability()));
    ASSERT_TRUE(stalled.send_bytes({whole.begin(), whole.begin() + 6}));
    expect_serving(d);  // served while the other request hangs half-way
    // The read gives up after five seconds and then counts as not closed, so the driver must drop
    // the stalled connection within that time.
    EXPECT_TRUE(stalled.closed_by_driver());
    expect_serving(d);
}

TEST_F(Abuse, AClientKilledInTheMiddleOfARequestChangesNothing) {
    d.write_file("SONG.CMF", zbtest::held_note_cmf());
    const auto before = d.sbsim({"status"}).out;
    const auto whole = frame(encode_request(fm_load("SONG.CMF")));
    for (int cut : {0, 3, 9}) {
        // Connected and made here: the child only sends and ends.
        auto raw = std::make_unique<Raw>(d);
        const int file = open((d.work() / "SONG.CMF").c_str(), O_RDONLY | O_CLOEXEC);
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        const pid_t child = fork();
        if (child == 0) {
            // With a cut of 0 nothing is sent, so no descriptor goes along; the longer cuts hand
            // over the open song with an unfinished load.
            raw->send_bytes(part, cut > 0 ? file : -1);
            _exit(0);
        }
        // The socket is shared with the child after the fork. The connection ends only when this
        // copy is closed too, and the driver would otherwise keep waiting for the rest.
        raw.reset();
        close(file);
        int status = 0;
        waitpid(child, &status, 0);
    }
    EXPECT_EQ(d.sbsim({"status"}).out, before);
    expect_serving(d);
}

TEST_F(Abuse, HandedOverDescriptorsThatAreNoPlainFileAreNotLoaded) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);  // a writer that never writes
    const int folder = open(d.work().c_str(), O_RDONLY | O_DIRECTORY);
    const int device = open("/dev/zero", O_RDONLY);
    d.write_file("SONG.CMF", zbtest::held_note_cmf());
    // A regular file with loadable music, so its access mode is the only thing wrong with it.
    const int write_only = open((d.work() / "SONG.CMF").c_str(), O_WRONLY);
    const Raw raw(d);
    for (const int fd : {pipe_fds[0], folder, device, write_only}) {
        ASSERT_TRUE(raw.send(fm_load("SONG.CMF"), fd));
        const auto a = raw.answer();
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->ok);
        // The request itself is well formed, so ok is true and the refusal stands in ax. 0 would
        // mean loaded, and 27 is the answer to a load while music is playing or paused, which is
        // not the reason here.
        EXPECT_NE(a->out.ax, 0);
        EXPECT_NE(a->out.ax, 27);
    }
    // The pipe's writing end stays open until now; closed earlier, a read of the pipe would report
    // the end of the file instead of blocking.
    for (const int fd : {pipe_fds[0], pipe_fds[1], folder, device, write_only}) close(fd);
    expect_serving(d);
}

TEST_F(Abuse, DescriptorsSentWithOtherRequestsAreNotKept) {
    const pid_t pid = d.driver_pid();
    ASSERT_GT(pid, 0);
    d.write_file("handed", "x");
    // The links under /proc show resolved paths, so the path to compare with must be resolved as
    // well.
    const auto handed = std::filesystem::canonical(d.work() / "handed");
    auto kept_by_driver = [&] {
        int n = 0;
        for (const auto& e :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
            // A descriptor may be closed between listing and reading its link; the path is then
            // empty and does not count.
            std::error_code ignored;
            n += std::filesystem::read_symlink(e.path(), ignored) == handed;
        }
        return n;
    };
    const int file = open(handed.c_str(), O_RDONLY);
    {
        const Raw raw(d);
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(raw.send(availability(), file));
            ASSERT_TRUE(raw.answer());
        }
        // Held by nobody while the connection is still open.
        EXPECT_EQ(kept_by_driver(), 0);
        // A load takes its descriptor and lets it go when read.
        ASSERT_TRUE(raw.send(fm_load("HANDED"), file));
        // The file holds just "x", so the result of the load is not looked at, only that the
        // descriptor is gone once the answer is here.
        ASSERT_TRUE(raw.answer());
        EXPECT_EQ(kept_by_driver(), 0);
    }
    close(file);
}

TEST_F(Abuse, RandomBytesNeverBringTheDriverDown) {
    std::mt19937 random(6);
    for (int round = 0; round < 40; ++round) {
        const Raw raw(d);
        std::vector<uint8_t> bytes(random() % 64);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        // Even rounds with room for a header get their true length, so the random payload reaches
        // the decoder; the others announce a random length.
        if (round % 2 == 0 && bytes.size() >= frame_header_size) {
            const auto n = static_cast<uint32_t>(bytes.size() - frame_header_size);
            for (std::size_t i = 0; i < frame_header_size; ++i)
                bytes[i] = static_cast<uint8_t>(n >> (8 * i));
        }
        // The result is ignored, since the driver may already have closed the connection.
        raw.send_bytes(bytes);
    }
    // Well-formed requests with random registers: every one is answered.
    const Raw raw(d);
    for (int i = 0; i < 300; ++i) {
        Request r;
        r.kind = i % 3 == 0 ? RequestKind::entry : RequestKind::function;
        // Odd rounds take any number; even ones change at most the low three bits of a load
        // function's number, to land on or near real functions.
        r.bx = static_cast<uint16_t>(
            i % 2
                ? random()
                : (random() % 7) | number(random() % 2 ? Function::fm_load : Function::midi_load));
        r.ax = static_cast<uint16_t>(random());
        r.entry = static_cast<uint16_t>(random() % 6);
        if (r.bx == number(Function::fm_stop) || r.bx == number(Function::midi_stop)) continue;
        ASSERT_TRUE(raw.send(r));
        ASSERT_TRUE(raw.answer()) << i;
    }
    expect_serving(d);
}

TEST_F(Abuse, ManyIdleConnectionsDoNotLockOutThePlayer) {
    std::vector<std::unique_ptr<Raw>> idle;
    for (int i = 0; i < 80; ++i) idle.push_back(std::make_unique<Raw>(d));
    idle.clear();
    expect_serving(d);
}

// Only another user can show that the driver answers nobody else; root can become one.
TEST_F(Abuse, AnotherUserGetsNoAnswer) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    namespace fs = std::filesystem;
    // Open the folder and the socket wide, so that only the peer check stands in the way.
    fs::permissions(d.runtime().parent_path(), fs::perms::all);
    fs::permissions(d.runtime(), fs::perms::all);
    fs::permissions(d.runtime() / "sbsim", fs::perms::all);
    fs::permissions(d.runtime() / "sbsim" / "socket", fs::perms::all);
    // The connection is made as the other user, so the child makes it, from what is made here.
    const std::string path = (d.runtime() / "sbsim" / "socket").string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const auto request = frame(encode_request(availability()));
    const timeval wait{5, 0};
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. Exit
        // status 2 or 3 means the attempt itself failed, so it cannot pass for a silent driver.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) _exit(3);
        (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        uint8_t first = 0;
        _exit(recv(fd, &first, 1, 0) > 0 ? 1 : 0);  // any answer at all
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A folder others can enter is not trusted by the player either.
    EXPECT_EQ(d.music({"/debug", "/play:nothing"}).out, "");
    // The player needs this folder closed to others again before expect_serving can succeed; the
    // wider folders and the socket stay open.
    fs::permissions(d.runtime() / "sbsim", fs::perms::owner_all);
    expect_serving(d);
}

}  // namespace
