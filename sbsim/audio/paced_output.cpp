#include "sbsim/audio/paced_output.h"

#include <chrono>
#include <vector>

namespace sbsim {

PacedOutput::PacedOutput(int rate, std::unique_ptr<WavFile> wav, std::string name)
    : rate_(rate), wav_(std::move(wav)), name_(std::move(name)) {}

void PacedOutput::start(Mixer& mixer) {
    if (running_.exchange(true)) return;
    thread_ = std::thread([this, &mixer] { run(mixer); });
}

void PacedOutput::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    if (wav_) wav_->close();
}

void PacedOutput::run(Mixer& mixer) {
    using clock = std::chrono::steady_clock;
    const std::size_t step = static_cast<std::size_t>(rate_ / paced_steps_per_second);
    const auto period = std::chrono::duration<double>(static_cast<double>(step) / rate_);
    // Behind by more than this (a machine that stalled), the clock starts afresh rather than
    // rendering a burst.
    const auto max_lag = std::chrono::seconds(1);
    std::vector<float> buffer(2 * step * paced_steps_per_wake);
    auto start = clock::now();
    uint64_t steps = 0;
    bool behind = false;
    while (running_) {
        // Behind real time, one step a wake: the lock is let go for a moment after each.
        const std::size_t count = behind ? 1 : paced_steps_per_wake;
        for (std::size_t i = 0; i < count; ++i) mixer.render(&buffer[2 * step * i], step);
        if (wav_) wav_->write(buffer.data(), step * count);
        steps += count;
        auto due = start + std::chrono::duration_cast<clock::duration>(period * steps);
        auto now = clock::now();
        behind = due <= now;
        if (now - due > max_lag) {
            start = now;
            steps = 0;
        } else if (!behind) {
            std::this_thread::sleep_until(due);
        } else {
            // Otherwise this thread would take the lock again before a request woken by its
            // release could.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

}  // namespace sbsim
