// Outputs without a device: a thread renders in steps of 10 ms against the steady clock, so
// the music keeps real time; the rendered sound is dropped or written to a WAV file.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "sbsim/audio/output.h"
#include "sbsim/audio/wav_file.h"

namespace sbsim {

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

    int rate_;
    std::unique_ptr<WavFile> wav_;
    std::string name_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace sbsim
