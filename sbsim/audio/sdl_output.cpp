#include "sbsim/audio/sdl_output.h"

namespace sbsim {

bool SdlOutput::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    audio_inited_ = true;
    SDL_AudioSpec want{};
    want.freq = default_output_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    rate_ = have.freq;
    return true;
}

SdlOutput::~SdlOutput() {
    stop();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (audio_inited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlOutput::start(Mixer& mixer) {
    SDL_LockAudioDevice(device_);
    mixer_ = &mixer;
    SDL_UnlockAudioDevice(device_);
    mixer.on_wake([this] { SDL_PauseAudioDevice(device_, 0); });
    SDL_PauseAudioDevice(device_, 0);
}

void SdlOutput::stop() {
    if (device_ == 0) return;
    if (mixer_ != nullptr) mixer_->on_wake({});
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
    mixer_ = nullptr;
    SDL_UnlockAudioDevice(device_);
}

void SdlOutput::callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<SdlOutput*>(self);
    auto* samples = reinterpret_cast<float*>(stream);
    std::size_t frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    if (out->mixer_) {
        out->mixer_->render(samples, frames);
        // Nothing more to play: the device rests until a request wakes it. The device's lock,
        // held here, may be taken again by this thread.
        if (out->mixer_->idle()) SDL_PauseAudioDevice(out->device_, 1);
    } else {
        SDL_memset(stream, 0, static_cast<std::size_t>(bytes));
    }
}

}  // namespace sbsim
