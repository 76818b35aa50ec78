// A private driver for tests: the real sbsim program in a temporary runtime folder, and runs
// of the real music program against it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace zbtest {

struct RunResult {
    std::string out;  // standard output
    std::string err;  // standard error
    int status = -1;  // exit status
    std::chrono::milliseconds took{0};
};

// How a program's standard streams are handed to it.
enum class Streams {
    piped,          // input and output are pipes; the output is read and returned
    output_closed,  // standard output closed, as `>&-` does
    all_closed,     // standard input, output and error closed
    output_unread,  // standard output a pipe whose reading end is already closed
};

struct RunInput {
    std::string stdin_bytes;  // written to standard input after `stdin_delay`, then closed
    std::chrono::milliseconds stdin_delay{0};
    Streams streams = Streams::piped;
};

class PrivateDriver {
  public:
    PrivateDriver();  // makes the folders; the driver is not started
    PrivateDriver(const PrivateDriver&) = delete;
    PrivateDriver& operator=(const PrivateDriver&) = delete;
    ~PrivateDriver();

    // `sbsim start --output null --log LOG` plus `options`; its result.
    RunResult start(const std::vector<std::string>& options = {});
    RunResult sbsim(const std::vector<std::string>& arguments);
    // `music` with `arguments` in the work folder.
    RunResult music(const std::vector<std::string>& arguments, const RunInput& input = {});

    // A file in the work folder.
    void write_file(const std::string& relative, const std::string& bytes) const;
    const std::filesystem::path& work() const { return work_; }
    const std::filesystem::path& runtime() const { return runtime_; }
    // $XDG_CONFIG_HOME of the programs it runs.
    std::filesystem::path config() const { return root_ / "config"; }

    // Log lines written so far; `mark()` then `log_since(mark)` gives one run's requests.
    std::vector<std::string> log() const;
    std::size_t mark() const { return log().size(); }
    std::vector<std::string> log_since(std::size_t mark) const;

    // The running driver's process id, from its socket.
    pid_t driver_pid() const;

  private:
    RunResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const RunInput& input) const;

    std::filesystem::path root_, runtime_, work_, log_;
};

// A CMF file: one instrument, the given ticks per second and music block (events with their
// delta times, without the closing end-of-track event, which is added).
std::string cmf_file(uint16_t ticks_per_second, const std::string& music);
// Delta time as a variable-length quantity.
std::string delta(uint32_t ticks);
// Ten seconds of a held A4 at 96 ticks per second.
std::string held_note_cmf();
// Marker 1 at once, marker 3 after a quarter second, the end a quarter second later.
std::string marked_cmf();
// A standard MIDI file (format 0, 96 ticks per quarter at 120 per minute): a piano holding A4
// for ten seconds.
std::string held_note_midi();
// Raw bytes, zeros included.
std::string bytes(std::initializer_list<int> values);

}  // namespace zbtest
