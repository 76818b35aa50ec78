// What the running driver costs the machine: its share of one core while it plays, and its
// peak memory with the MIDI soundfont loaded. Measured on the real sbsim process from /proc,
// with the paced output (the sound device's own cost left out). Prints one line per song.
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
#include <string>
#include <thread>

#include "driver_fixture.h"
#include "sbsim/audio/paced_output.h"
#include "sbsim/fm/opl_chip.h"

namespace {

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

// Every voice of the chip holding a note, as the tune's busiest moments do.
void sound_nine_voices(sbsim::fm::OplChip& chip) {
    constexpr uint8_t modulator_of[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    chip.write(0x01, 0x20);
    for (uint8_t v = 0; v < 9; ++v) {
        for (uint8_t op : {modulator_of[v], uint8_t(modulator_of[v] + 3)}) {
            chip.write(uint8_t(0x20 + op), 0x21);  // sustained, multiple 1
            chip.write(uint8_t(0x40 + op), 0x10);
            chip.write(uint8_t(0x60 + op), 0xF4);
            chip.write(uint8_t(0x80 + op), 0x24);
        }
        chip.write(uint8_t(0xC0 + v), 0x06);  // some feedback, FM
        chip.write(uint8_t(0xA0 + v), uint8_t(0x40 + 16 * v));
        chip.write(uint8_t(0xB0 + v), 0x31);  // key on, block 4
    }
}

// The accurate emulator alone, paced like the driver's output: it wakes as often as the
// output does, generates the sound of that while at its own rate, and sleeps. Run beside the
// driver, it meets the same machine, the same waking and the same caches.
class PacedEmulator {
  public:
    PacedEmulator() : thread_([this] { run(); }) {
        pthread_getcpuclockid(thread_.native_handle(), &clock_);
    }
    ~PacedEmulator() {
        running_ = false;
        thread_.join();
    }
    double cpu_seconds() const { return cpu_clock_seconds(clock_); }

  private:
    void run() {
        auto chip = sbsim::fm::make_opl_chip(sbsim::FmEmulator::nuked);
        sound_nine_voices(*chip);
        const std::size_t step = sbsim::fm::opl_native_rate / sbsim::paced_steps_per_second;
        const auto wake = std::chrono::microseconds(1000000 / sbsim::paced_steps_per_second *
                                                    sbsim::paced_steps_per_wake);
        std::vector<int16_t> pcm(step);
        auto due = std::chrono::steady_clock::now();
        while (running_) {
            for (int i = 0; i < sbsim::paced_steps_per_wake; ++i) chip->generate(pcm.data(), step);
            due += wake;
            std::this_thread::sleep_until(due);
        }
    }

    std::atomic<bool> running_{true};
    clockid_t clock_{};
    std::thread thread_;
};

// The same emulator rendering sound at once, its caches warm: the least it costs. Returns the
// CPU seconds it took for `seconds` of sound.
class HotEmulator {
  public:
    HotEmulator() : chip_(sbsim::fm::make_opl_chip(sbsim::FmEmulator::nuked)), pcm_(step) {
        sound_nine_voices(*chip_);
    }
    double render(double seconds) {
        const double start = cpu_clock_seconds(CLOCK_THREAD_CPUTIME_ID);
        for (std::size_t done = 0; done < std::size_t(seconds * sbsim::fm::opl_native_rate);
             done += step)
            chip_->generate(pcm_.data(), step);
        return cpu_clock_seconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }

  private:
    static constexpr std::size_t step = sbsim::fm::opl_native_rate / 100;
    std::unique_ptr<sbsim::fm::OplChip> chip_;
    std::vector<int16_t> pcm_;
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

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Beside the driver, each window of the measurement also holds the emulator paced alike and
// the emulator rendering the window's seconds at once. Shares are over the whole measurement;
// the ratios are the medians of the windows' driver-to-emulator ratios, the figures that the
// machine's other load moves least.
struct Beside {
    double paced_share = 0, hot_share = 0;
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
    std::unique_ptr<PacedEmulator> paced;
    std::unique_ptr<HotEmulator> hot;
    if (beside) {
        paced = std::make_unique<PacedEmulator>();
        hot = std::make_unique<HotEmulator>();
    }
    const int windows = beside ? 9 : 1;
    std::vector<double> paced_ratios, hot_ratios;
    double cpu = 0, paced_cpu = 0, hot_cpu = 0, wall = 0;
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
        *beside = {paced_cpu / wall, hot_cpu / wall, median(paced_ratios), median(hot_ratios)};
    std::printf("%-40s core share %5.2f %%   peak memory %6.1f MiB\n", what, 100 * share,
                peak_mib(pid));
    driver.music({"/stop"});
    return share;
}

}  // namespace

int main() {
    const double seconds = 18;
    Beside beside;
    measure("game tune (FM, accurate emulator, 110 %)", "ZABRIK.CMF", read_file(ZB_TUNE_CMF),
            {"/play:ZABRIK.CMF", "/repeat:-1", "/tempo:110"}, seconds, &beside);
    std::printf("%-40s core share %5.2f %%\n", "the bare emulator, same seconds at once",
                100 * beside.hot_share);
    std::printf("%-40s core share %5.2f %%\n", "the bare emulator, paced like the driver",
                100 * beside.paced_share);
    std::printf("the driver playing the tune costs %.2f x the bare emulator (goal: at most 1.2)\n",
                beside.hot_ratio);
    std::printf("                                  %.2f x the bare emulator paced alike\n",
                beside.paced_ratio);
    measure("sixteen-channel real-world MIDI song", "BUSY.MID", read_file(ZB_BUSY_MID),
            {"/play:BUSY.MID"}, seconds);
    return 0;
}
