// A soak of the running driver: many players at once, malformed requests, clients killed in
// the middle of a request and clients that only hold a connection. Afterwards the driver must
// answer, play a tune, hold the descriptors it held before and about the memory it had.
// Bounded in count and in time; prints its figures at the end.
//
// Usage: driver_soak [PLAYERS [MALFORMED [KILLED [IDLE [SECONDS]]]]]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"

namespace {

using namespace zbtest;
using Clock = std::chrono::steady_clock;

int open_descriptors(pid_t pid) {
    int n = 0;
    std::error_code ignored;
    for (std::filesystem::directory_iterator e("/proc/" + std::to_string(pid) + "/fd", ignored),
         end;
         e != end; e.increment(ignored))
        ++n;
    return n;
}

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

long number_argument(int argc, char** argv, int i, long otherwise) {
    return argc > i ? std::atol(argv[i]) : otherwise;
}

}  // namespace

int main(int argc, char** argv) {
    const long players = number_argument(argc, argv, 1, 200);
    const long malformed = number_argument(argc, argv, 2, 1000);
    const long killed = number_argument(argc, argv, 3, 50);
    const long idle = number_argument(argc, argv, 4, 100);
    const long seconds = number_argument(argc, argv, 5, 50);
    // Past the time limit the soak has failed; it does not wait for ever on a stuck driver.
    alarm(static_cast<unsigned>(seconds + 30));
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    int failures = 0;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) {
            std::printf("FAILED: %s\n", what.c_str());
            ++failures;
        }
    };

    PrivateDriver d;
    if (d.start().status != 0) {
        std::puts("FAILED: the driver did not start");
        return 1;
    }
    d.write_file("SONG.CMF", held_note_cmf());
    d.write_file("SONG.MID", held_note_midi());
    const pid_t pid = d.driver_pid();
    // Warmed up first: both kinds played and stopped once, so what is measured is growth.
    for (const char* song : {"/play:SONG.CMF", "/play:SONG.MID"}) {
        d.music({song});
        d.music({"/stop"});
    }
    // The last player's connection may not be closed on the driver's side yet: the fewest
    // seen over a moment is what the driver holds at rest.
    int fds_before = open_descriptors(pid);
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fds_before = std::min(fds_before, open_descriptors(pid));
    }
    const long memory_before = resident_kb(pid);

    // Players at once, half of them starting a tune and half stopping it.
    std::atomic<long> reached{0};
    {
        std::vector<std::jthread> runs;
        for (long i = 0; i < players; ++i) {
            runs.emplace_back([&, i] {
                const char* what = i % 4 == 0   ? "/play:SONG.CMF"
                                   : i % 4 == 2 ? "/play:SONG.MID"
                                                : "/stop";
                const RunResult r = d.music({"/debug", what});
                // Started, stopped, or told that music already plays: the driver answered.
                if (r.status == 0 && (r.out.empty() || r.out.find("M1008") != std::string::npos))
                    ++reached;
            });
        }
    }
    check(reached == players, std::to_string(players - reached) + " players never reached it");

    // Malformed requests: random bytes as whole frames, each answered as malformed.
    std::mt19937 random(13);
    long refused = 0;
    for (long sent = 0; sent < malformed && Clock::now() < deadline;) {
        const Raw raw(d);
        for (int i = 0; i < 100 && sent < malformed; ++i, ++sent) {
            std::vector<uint8_t> payload(random() % 40);
            for (auto& b : payload) b = static_cast<uint8_t>(random());
            if (!payload.empty()) payload[0] = "FEOZ"[random() % 4];
            if (!raw.send_bytes(frame(payload))) break;
            const auto a = raw.answer();
            if (!a) break;
            refused += !a->ok;
        }
    }
    check(refused > malformed / 2, "only " + std::to_string(refused) + " malformed refused");

    // Clients killed half-way through a request, some with a file handed over.
    const auto whole = frame(encode_request(fm_load("SONG.CMF")));
    const std::string song = (d.work() / "SONG.CMF").string();
    long killed_clients = 0;
    for (long i = 0; i < killed && Clock::now() < deadline; ++i) {
        // Connected and made here: after the fork the child only sends (the driver's threads
        // may hold the allocator's lock at the fork).
        auto raw = std::make_unique<Raw>(d);
        const int file = open(song.c_str(), O_RDONLY | O_CLOEXEC);
        const std::vector<uint8_t> part(whole.begin(),
                                        whole.begin() + 1 + i % long(whole.size() - 1));
        const pid_t child = fork();
        if (child == 0) {
            raw->send_bytes(part, i % 2 ? file : -1);
            pause();  // until killed
            _exit(0);
        }
        raw.reset();
        close(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ++killed_clients;
    }

    // Idle clients, more than the driver has room for; it serves on all the same.
    {
        std::vector<std::unique_ptr<Raw>> holding;
        for (long i = 0; i < idle; ++i) holding.push_back(std::make_unique<Raw>(d));
        check(d.sbsim({"status"}).status == 0, "status failed with idle clients");
    }

    // The driver answers, plays the tune and stops it.
    {
        const Raw probe(d);
        check(probe.send(availability()) && probe.answer(), "no answer afterwards");
    }
    check(d.music({"/play:SONG.CMF"}).status == 0, "could not start the tune afterwards");
    check(d.sbsim({"status"}).out.find("FM: playing SONG.CMF") != std::string::npos,
          "the tune does not play afterwards");
    d.music({"/stop"});

    // The connections the soak left are closed by now or soon: its descriptors come back.
    int fds_after = open_descriptors(pid);
    for (int i = 0; i < 100 && fds_after > fds_before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fds_after = open_descriptors(pid);
    }
    check(fds_after == fds_before, "descriptors " + std::to_string(fds_before) + " before, " +
                                       std::to_string(fds_after) + " after");
    const long memory_after = resident_kb(pid);
    // Steady: what a soak adds is a few allocator pages, never memory in proportion to it.
    check(memory_after <= memory_before + memory_before / 4 + 4096,
          "memory grew from " + std::to_string(memory_before) + " kB to " +
              std::to_string(memory_after) + " kB");
    check(Clock::now() < deadline, "the soak took longer than " + std::to_string(seconds) + " s");

    std::printf(
        "driver soak: %zu requests served (the driver's log), %ld malformed sent (%ld "
        "refused), %ld players at once (%ld reached the driver)\n",
        d.log().size(), malformed, refused, players, reached.load());
    std::printf("driver soak: %ld clients killed mid-request, %ld idle clients\n", killed_clients,
                idle);
    std::printf("driver soak: descriptors %d before, %d after\n", fds_before, fds_after);
    std::printf("driver soak: memory %ld kB before, %ld kB after\n", memory_before, memory_after);
    std::printf("driver soak: %s\n", failures == 0 ? "passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
