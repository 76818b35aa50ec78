// What the running driver costs the machine: its share of one core while it plays and while
// it has nothing to play, and its peak memory with the MIDI soundfont loaded. Measured on the real
// sbsim process from /proc, with the paced output (the sound device's own cost left out). Prints
// one line per song. For the tune, the bare emulator does the chip's part of the same music beside
// it, for the ratio.
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/sbsim/chip_replay.h"
#include "driver_fixture.h"
#include "sbsim/audio/output.h"
#include "sbsim/audio/paced_output.h"
#include "sbsim/fm/opl_chip.h"
#include "tests/support/read_file.h"

using zbtest::read_file;
namespace {

using zbbench::ChipReplay;
using zbbench::ChipWrite;

// CPU seconds the threads of a process have run, to the nanosecond: the first field of each
// thread's schedstat.
double cpu_seconds(pid_t pid) {
    double sum = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        in >> ns;
        sum += double(ns) / 1e9;
    }
    return sum;
}

double cpu_clock_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A thread paced like the driver's output: it wakes as often as the output does, does the
// chip's part of that while on the bare emulator (or, without writes, nothing), and sleeps.
// Run beside the driver, it meets the same machine, the same waking and the same caches.
class PacedEmulator {
  public:
    explicit PacedEmulator(const std::vector<ChipWrite>* writes)
        : thread_([this, writes] {
              if (writes) replay_.emplace(*writes);
              run();
          }) {
        pthread_getcpuclockid(thread_.native_handle(), &clock_);
    }
    ~PacedEmulator() {
        running_ = false;
        thread_.join();
    }
    double cpu_seconds() const { return cpu_clock_seconds(clock_); }

  private:
    void run() {
        const std::size_t step = sbsim::fm::opl_native_rate / sbsim::paced_steps_per_second;
        const auto wake = std::chrono::microseconds(1000000 / sbsim::paced_steps_per_second *
                                                    sbsim::paced_steps_per_wake);
        auto due = std::chrono::steady_clock::now();
        while (running_) {
            if (replay_)
                for (int i = 0; i < sbsim::paced_steps_per_wake; ++i) replay_->render(step);
            due += wake;
            std::this_thread::sleep_until(due);
        }
    }

    std::optional<ChipReplay> replay_;
    std::atomic<bool> running_{true};
    clockid_t clock_{};
    std::thread thread_;
};

// The bare emulator doing the chip's part at once, its caches warm: the least it costs.
class HotEmulator {
  public:
    explicit HotEmulator(const std::vector<ChipWrite>& writes) : replay_(writes) {}
    // The CPU seconds it took for `seconds` of the tune.
    double render(double seconds) {
        const double start = cpu_clock_seconds(CLOCK_THREAD_CPUTIME_ID);
        const std::size_t step = sbsim::fm::opl_native_rate / 100;
        for (std::size_t done = 0; done < std::size_t(seconds * sbsim::fm::opl_native_rate);
             done += step)
            replay_.render(step);
        return cpu_clock_seconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }

  private:
    ChipReplay replay_;
};

// Peak resident memory in MiB.
double peak_mib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            in >> kib;
            return kib / 1024;
        }
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

// Beside the driver, each window of the measurement also holds the emulator paced alike, the
// emulator rendering the window's seconds at once, and a thread that only wakes as often as
// the output: what waking alone costs on this machine. Shares are over the whole measurement;
// the ratios are the medians of the windows' driver-to-emulator ratios, the figures that the
// machine's other load moves least.
struct Beside {
    std::vector<ChipWrite> writes;  // the chip's part of the same music, for the emulators
    double paced_share = 0, hot_share = 0, waking_share = 0;
    double paced_ratio = 0, hot_ratio = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The driver's share of one core while it plays; negative when it cannot. With `beside`, the
// emulators run beside it.
double measure(const char* what, const std::string& file, const std::string& bytes,
               const std::vector<std::string>& play, double seconds, Beside* beside = nullptr) {
    zbtest::PrivateDriver driver;
    auto started = driver.start();
    if (started.status != 0 || bytes.empty()) {
        std::printf("%s: cannot start or no song (%s)\n", what, started.out.c_str());
        return -1;
    }
    driver.write_file(file, bytes);
    driver.music(play);
    const pid_t pid = driver.driver_pid();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // past loading
    std::unique_ptr<PacedEmulator> paced, waking;
    std::unique_ptr<HotEmulator> hot;
    if (beside) {
        paced = std::make_unique<PacedEmulator>(&beside->writes);
        waking = std::make_unique<PacedEmulator>(nullptr);
        hot = std::make_unique<HotEmulator>(beside->writes);
    }
    const int windows = beside ? 15 : 1;
    std::vector<double> paced_ratios, hot_ratios;
    double cpu = 0, paced_cpu = 0, hot_cpu = 0, wall = 0;
    const double waking0 = waking ? waking->cpu_seconds() : 0;
    for (int w = 0; w < windows; ++w) {
        const double cpu0 = cpu_seconds(pid), paced0 = paced ? paced->cpu_seconds() : 0;
        const auto t0 = std::chrono::steady_clock::now();
        const auto window = std::chrono::duration<double>(seconds / windows);
        // The window's seconds of sound at once, then the rest of the window asleep.
        const double hot_used = hot ? hot->render(window.count()) : 0;
        std::this_thread::sleep_until(
            t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(window));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double used = cpu_seconds(pid) - cpu0;
        cpu += used;
        if (!beside) continue;
        const double paced_used = paced->cpu_seconds() - paced0;
        paced_cpu += paced_used;
        hot_cpu += hot_used;
        paced_ratios.push_back(used / paced_used);
        hot_ratios.push_back(used / hot_used);
    }
    const double share = cpu / wall;
    if (beside)
        beside->paced_share = paced_cpu / wall, beside->hot_share = hot_cpu / wall,
        beside->waking_share = (waking->cpu_seconds() - waking0) / wall,
        beside->paced_ratio = median(paced_ratios), beside->hot_ratio = median(hot_ratios);
    std::printf("%-40s core share %5.2f %%   peak memory %6.1f MiB\n", what, 100 * share,
                peak_mib(pid));
    driver.music({"/stop"});
    return share;
}

// Context switches of every thread of a process so far: each one a wake.
long wakes(pid_t pid) {
    long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);) {
            for (const std::string key :
                 {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"})
                if (line.starts_with(key)) total += std::stol(line.substr(key.size()));
        }
    }
    return total;
}

// The driver with nothing to play, after a song has played and ended: its share of one core
// and its wakes over ten seconds.
void measure_idle(const std::string& song) {
    zbtest::PrivateDriver driver;
    if (const auto started = driver.start(); started.status != 0) {
        std::printf("idle: cannot start (%s)\n", started.out.c_str());
        return;
    }
    driver.write_file("SHORT.CMF", song);
    driver.music({"/play:SHORT.CMF", "/stop"});
    const pid_t pid = driver.driver_pid();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the fade, the output asleep
    const double cpu0 = cpu_seconds(pid);
    const long wakes0 = wakes(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "%-40s core share %7.4f %% (goal: at most 0.01 %%), %ld wakes in %.0f s "
        "(goal: at most 1 a second)\n",
        "idle, nothing to play", 100 * (cpu_seconds(pid) - cpu0) / wall, wakes(pid) - wakes0, wall);
}

}  // namespace

int main() {
    const double seconds = 30;
    const std::string tune = read_file(ZB_TUNE_CMF);
    Beside beside;
    beside.writes = zbbench::record_tune(tune, sbsim::default_output_rate,
                                         seconds + 5);  // the windows, the second before, a margin
    measure("game tune (FM, accurate emulator, 110 %)", "ZABRIK.CMF", tune,
            {"/play:ZABRIK.CMF", "/repeat:-1", "/tempo:110"}, seconds, &beside);
    std::printf("%-40s core share %5.2f %%\n", "the bare emulator, same music at once",
                100 * beside.hot_share);
    std::printf("%-40s core share %5.2f %%\n", "the bare emulator, paced like the driver",
                100 * beside.paced_share);
    std::printf("%-40s core share %5.2f %%\n", "waking alone, as often as the driver",
                100 * beside.waking_share);
    std::printf("the driver playing the tune costs %.2f x the bare emulator (goal: at most 1.2)\n",
                beside.hot_ratio);
    std::printf("                                  %.2f x the bare emulator paced alike\n",
                beside.paced_ratio);
    measure_idle(tune);
    measure("sixteen-channel real-world MIDI song", "BUSY.MID", read_file(ZB_BUSY_MID),
            {"/play:BUSY.MID"}, seconds);
    return 0;
}
