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
    const std::size_t step = static_cast<std::size_t>(rate_ / 100);
    const auto period = std::chrono::duration<double>(static_cast<double>(step) / rate_);
    // Behind by more than this (a machine that stalled), the clock starts afresh rather than
    // rendering a burst.
    const auto max_lag = std::chrono::seconds(1);
    std::vector<float> buffer(2 * step);
    auto start = clock::now();
    uint64_t steps = 0;
    while (running_) {
        mixer.render(buffer.data(), step);
        if (wav_) wav_->write(buffer.data(), step);
        ++steps;
        auto due = start + std::chrono::duration_cast<clock::duration>(period * steps);
        auto now = clock::now();
        if (now - due > max_lag) {
            start = now;
            steps = 0;
        } else if (due > now) {
            std::this_thread::sleep_until(due);
        }
    }
}

}  // namespace sbsim
