// The sound device, through SDL2 audio: its callback pulls from the mixer. While nothing can
// sound the device is closed, since SDL's own thread would go on waking for every buffer even
// paused; a keeper thread closes it and opens it again when a request wakes the output.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "sbsim/audio/output.h"

namespace sbsim {

class SdlOutput final : public Output {
  public:
    // Opens the default device (paused); false with a reason when there is none.
    bool open(std::string& error);
    ~SdlOutput() override;

    int rate() const override { return rate_; }
    void start(Mixer& mixer) override;
    void stop() override;
    std::string name() const override { return "sdl"; }

  private:
    static void callback(void* self, Uint8* stream, int bytes);
    // The device again as it was first opened, at the rate the engines render at; playing.
    void reopen();
    void keep(Mixer& mixer);

    SDL_AudioDeviceID device_ = 0;  // 0 while closed; changed by the keeper, under lock_
    SDL_AudioSpec spec_{};          // what the first open got
    int rate_ = 0;
    Mixer* mixer_ = nullptr;  // read by the callback, set under the device's lock
    bool audio_inited_ = false;
    std::thread keeper_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool running_ = false, idle_ = false, wake_ = false;
    bool lost_said_ = false;  // a failed reopen is reported once
};

}  // namespace sbsim
