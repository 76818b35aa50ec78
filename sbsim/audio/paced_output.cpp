#include "sbsim/audio/paced_output.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace sbsim {

PacedOutput::PacedOutput(int rate, std::unique_ptr<WavFile> wav, std::string name)
    : rate_(rate), wav_(std::move(wav)), name_(std::move(name)) {}

void PacedOutput::start(Mixer& mixer) {
    if (running_.exchange(true)) return;
    mixer.on_wake([this] {
        {
            std::lock_guard<std::mutex> hold(sleep_lock_);
            wake_ = true;
        }
        woken_.notify_one();
    });
    mixer_ = &mixer;
    thread_ = std::thread([this, &mixer] { run(mixer); });
}

void PacedOutput::stop() {
    {
        std::lock_guard<std::mutex> hold(sleep_lock_);
        running_ = false;
    }
    woken_.notify_one();
    if (thread_.joinable()) thread_.join();
    if (mixer_ != nullptr) mixer_->on_wake({});
    mixer_ = nullptr;
    if (wav_) wav_->close();
}

void PacedOutput::sleep_while_idle() {
    std::unique_lock<std::mutex> hold(sleep_lock_);
    woken_.wait(hold, [this] { return wake_ || !running_; });
    wake_ = false;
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
        if (mixer.idle()) {
            sleep_while_idle();
            // The steps that fell due meanwhile, as silence, up to the present step: what the
            // request starts never lands before the moment it came.
            const auto slept = std::chrono::duration<double>(clock::now() - start) / period;
            if (const auto due = static_cast<uint64_t>(std::ceil(slept)); due > steps) {
                const std::size_t frames = step * (due - steps);
                if (wav_) wav_->write_silence(frames);
                mixer.slept(frames);
                steps = due;
                // Sound resumes where that step begins, as it would have played awake: the
                // rest of the request's run (a tempo after a play) comes in before it.
                std::this_thread::sleep_until(
                    start + std::chrono::duration_cast<clock::duration>(period * steps));
            }
            continue;
        }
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
