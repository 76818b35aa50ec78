// The sound device, through SDL2 audio: its callback pulls from the mixer.
#pragma once

#include <SDL.h>

#include <string>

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

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    Mixer* mixer_ = nullptr;
    bool audio_inited_ = false;
};

}  // namespace sbsim
