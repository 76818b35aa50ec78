// Figures of the platform: headless start-up and memory; under a virtual X server the CPU of
// a key wait, of the frame loop in each scaling mode beside a bare present loop, the frame
// period and the memory of a windowed run. Prints one line per figure with its goal.
//   platform_bench PROBE BARE [ZABRIK [PROBE_PAD]]   (PROBE_PAD: the probe with a virtual pad)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/x_server.h"

namespace {

using Seconds = std::chrono::duration<double>;

struct Child {
    pid_t pid = -1;
};

// Forks and executes args[0], which must be a path since execv does not search PATH. An empty
// display removes DISPLAY from the child, which keeps headless runs off the caller's screen. Each
// child goes to finish once, which reaps it.
Child start(const std::vector<std::string>& args, const std::string& display = "") {
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // The pointers borrow the strings of args, which stay alive up to the exec; execv needs
        // the closing null.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit leaves stdio buffers copied from the parent unflushed,
        // so no figure is printed twice.
        _exit(127);
    }
    return c;
}

// Waits for the child; its peak resident memory in MB.
double finish(Child c) {
    int status;
    rusage usage{};
    // wait4 reports this child alone, where getrusage with RUSAGE_CHILDREN would give the largest
    // of the children reaped so far. Linux counts ru_maxrss in KiB.
    wait4(c.pid, &status, 0, &usage);
    return usage.ru_maxrss / 1024.0;
}

// CPU seconds the process has used so far, all its threads (a GL driver draws in its own):
// the scheduler's counts in nanoseconds where the system keeps them, else user + system time
// in clock ticks.
double cpu_seconds(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    double total = 0;
    bool counted = false;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", error)) {
        double ns = 0;
        if (std::ifstream sched(task.path() / "schedstat"); sched >> ns) {
            total += ns / 1e9;
            counted = true;
        }
    }
    if (counted) return total;
    std::ifstream in(proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::size_t i = close + 2;
    while (i < text.size()) {
        const std::size_t j = text.find(' ', i);
        fields.push_back(text.substr(i, j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    // Fields from the state on: utime is the 12th, stime the 13th.
    return (std::stod(fields.at(11)) + std::stod(fields.at(12))) / double(sysconf(_SC_CLK_TCK));
}

double cpu_share(pid_t pid, double seconds) {
    const double before = cpu_seconds(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(Seconds(seconds));
    const double wall = Seconds(std::chrono::steady_clock::now() - t0).count();
    return (cpu_seconds(pid) - before) / wall * 100;
}

void line(const char* what, double value, const char* unit, const char* goal) {
    std::printf("%-44s %10.3f %-4s (%s)\n", what, value, unit, goal);
}

// Returns the command's output without its trailing newlines, so a window id can be put straight
// into the next command. It blocks until the command ends, which keeps the window steps in order.
std::string run_text(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The game runs until its first key wait or the tick limit, in the run directory.
void headless(const std::string& program, const char* name, bool is_probe) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zb-platform-bench";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // child reads it.
    std::ofstream(dir / "k.keys") << "1 tap A\n";
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        finish(start({program, "--headless", "--ticks", "0"}));
        times.push_back(Seconds(std::chrono::steady_clock::now() - t0).count() * 1000);
    }
    std::sort(times.begin(), times.end());
    std::string what = std::string(name) + ": headless start to first wait, median";
    line(what.c_str(), times[times.size() / 2], "ms", "< 20 ms, process start included");
    std::vector<std::string> args = {program, "--headless", "--ticks", "3000"};
    if (is_probe) {
        for (const char* a : {"--keys", "", "--probe-frames", "2000"}) args.push_back(a);
        // Index 5 is the empty string just added after --keys; the key file's path takes its
        // place.
        args[5] = (dir / "k.keys").string();
    }
    const double mb = finish(start(args));
    what = std::string(name) + ": headless peak memory";
    line(what.c_str(), mb, "MB", "< 16 MB");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: platform_bench PROBE BARE [ZABRIK [PROBE_PAD]]\n");
        return 2;
    }
    const std::string probe = argv[1], bare = argv[2];
    headless(probe, "probe", true);
    if (argc > 3) headless(argv[3], "zabrik", false);

    const XServer x;
    if (x.display().empty()) {
        std::printf("no X server: window figures skipped\n");
        return 0;
    }
    const std::string& display = x.display();
    setenv("XDG_CONFIG_HOME", x.config_home().c_str(), 1);  // no player's settings
    const std::string env = "DISPLAY=" + display + " ";

    if (argc > 4) {
        // A pad stays plugged in, untouched, for the whole run.
        setenv("ZB_VIRTUAL_PAD", "600000 a", 1);
        Child game = start({argv[4], "--probe-frames", "1"}, display);
        unsetenv("ZB_VIRTUAL_PAD");
        const std::string window = run_text(
            env + "timeout 10 xdotool search --sync --onlyvisible --name '^Zabrik$' | head -1");
        run_text(env + "xdotool windowfocus --sync " + window);
        std::this_thread::sleep_for(Seconds(1.5));
        line("window: CPU at a key wait, a pad plugged in", cpu_share(game.pid, 5), "%",
             "< 1 % of one core");
        run_text(env + "xdotool key --window " + window + " a");
        finish(game);
    }

    // Each scaling mode's frame loop beside the bare loop, one after the other in the same
    // run: the ratio is the figure, the machine's own speed changes from run to run.
    const int frames = 330;  // 18 s of frames: CPU is counted in 10 ms units
    const std::string times = (std::filesystem::temp_directory_path() / "zb-bench-times").string();
    double game_mb = 0;
    std::vector<double> periods;
    std::vector<std::pair<std::string, double>> loops;
    for (const char* mode : {"sharp", "integer", "nearest"}) {
        Child game = start({probe, "--scaling", mode, "--probe-frames", std::to_string(frames),
                            "--probe-times", times},
                           display);
        const std::string window = run_text(
            env + "timeout 10 xdotool search --sync --onlyvisible --name '^Zabrik$' | head -1");
        std::this_thread::sleep_for(Seconds(1));
        if (loops.empty())
            line("window: CPU at a key wait", cpu_share(game.pid, 5), "%", "< 1 % of one core");
        run_text(env + "xdotool windowfocus --sync " + window + " key a");
        std::this_thread::sleep_for(Seconds(0.5));
        loops.push_back({mode, cpu_share(game.pid, 15)});
        game_mb = std::max(game_mb, finish(game));
        if (periods.empty()) {
            std::ifstream in(times);
            std::vector<double> starts;
            for (double t; in >> t;) starts.push_back(t);
            for (std::size_t i = 1; i < starts.size(); ++i)
                periods.push_back((starts[i] - starts[i - 1]) * 1000);
        }
    }
    std::filesystem::remove(times);

    const std::string renderer_file =
        (std::filesystem::temp_directory_path() / "zb-bench-renderer").string();
    Child base = start({bare, "18", renderer_file}, display);
    std::this_thread::sleep_for(Seconds(1.5));
    const double bare_cpu = cpu_share(base.pid, 15);
    finish(base);
    std::string renderer;
    std::getline(std::ifstream(renderer_file), renderer);
    std::filesystem::remove(renderer_file);
    const std::string bare_what = "bare SDL present loop (" + renderer + "), same size/rate";
    line(bare_what.c_str(), bare_cpu, "%", "baseline");
    for (const auto& [mode, loop] : loops) {
        std::string what = "window: CPU of the frame loop, " + mode;
        line(what.c_str(), loop, "%", "");
        what = "  " + mode + " frame loop / bare loop";
        line(what.c_str(), bare_cpu > 0 ? loop / bare_cpu : 0, "x", "<= 0.2");
    }

    std::sort(periods.begin(), periods.end());
    if (!periods.empty()) {
        const double median = periods[periods.size() / 2];
        line("window: median frame period", median, "ms", "54.93 ms +- 0.5 %");
        line("window: frame period deviation", (median / 54.9254 - 1) * 100, "%", "within 0.5 %");
    }
    line("window: peak memory", game_mb, "MB", "< 64 MB");
    return 0;
}
