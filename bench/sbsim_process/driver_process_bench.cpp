// What the running driver costs the machine: its share of one core while it plays, and its
// peak memory with the MIDI soundfont loaded. Measured on the real sbsim process from /proc,
// with the paced output (the sound device's own cost left out). Prints one line per song.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "driver_fixture.h"

namespace {

// User plus system CPU seconds of a process.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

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

void measure(const char* what, const std::string& file, const std::string& bytes,
             const std::vector<std::string>& play, double seconds) {
    zbtest::PrivateDriver driver;
    auto started = driver.start();
    if (started.status != 0 || bytes.empty()) {
        std::printf("%s: cannot start or no song (%s)\n", what, started.out.c_str());
        return;
    }
    driver.write_file(file, bytes);
    driver.music(play);
    const pid_t pid = driver.driver_pid();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // past loading
    const double cpu0 = cpu_seconds(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double share = (cpu_seconds(pid) - cpu0) / wall;
    std::printf("%-40s core share %5.2f %%   peak memory %6.1f MiB\n", what, 100 * share,
                peak_mib(pid));
    driver.music({"/stop"});
}

}  // namespace

int main() {
    const double seconds = 10;
    measure("game tune (FM, accurate emulator, 110 %)", "ZABRIK.CMF", read_file(ZB_TUNE_CMF),
            {"/play:ZABRIK.CMF", "/repeat:-1", "/tempo:110"}, seconds);
    measure("sixteen-channel real-world MIDI song", "BUSY.MID", read_file(ZB_BUSY_MID),
            {"/play:BUSY.MID"}, seconds);
    return 0;
}
