// Outputs without a device: a thread renders in steps of 10 ms against the steady clock, so
// the music keeps real time; the rendered sound is dropped or written to a WAV file. While
// nothing can sound the thread sleeps until a request wakes it, and the silence it slept
// through goes into the file in one piece, so that the file keeps the timeline.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sbsim/audio/output.h"
#include "sbsim/audio/wav_file.h"

namespace sbsim {

// The thread wakes for several steps at once: a wake with cold caches costs more than the
// step it renders. What a wake renders runs that far ahead of the clock, few enough that a
// stop is still silent within 50 ms. Each step takes the engines' lock on its own, and behind
// real time the thread lets go between steps, so a request waits for one step at most then.
inline constexpr int paced_steps_per_second = 100;
inline constexpr int paced_steps_per_wake = 4;

class PacedOutput final : public Output {
  public:
    // Without a WAV file the sound is dropped.
    PacedOutput(int rate, std::unique_ptr<WavFile> wav, std::string name);
    ~PacedOutput() override { stop(); }

    int rate() const override { return rate_; }
    void start(Mixer& mixer) override;
    void stop() override;
    std::string name() const override { return name_; }

  private:
    void run(Mixer& mixer);
    void sleep_while_idle();

    int rate_;
    std::unique_ptr<WavFile> wav_;
    std::string name_;
    Mixer* mixer_ = nullptr;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::mutex sleep_lock_;
    std::condition_variable woken_;
    bool wake_ = false;
};

}  // namespace sbsim
