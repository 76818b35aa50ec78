/*
 * Plays the mixer through an SDL device that is closed while nothing can sound. SDL's audio thread
 * renders in callback() and reports silence through idle_; the keeper thread in keep() answers by
 * closing the device, and reopens it once the mixer's wake function has set wake_. While the
 * keeper runs, the flags and device_ change under lock_, and changed_ signals it; mixer_ changes
 * under SDL's device lock instead. open() must have succeeded before start() does anything.
 */
#include "sbsim/audio/sdl_output.h"

#include <cstdio>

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
    // Only the frequency may differ from the request, so the callback can count on stereo floats;
    // the rate actually obtained comes back in spec_.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    rate_ = spec_.freq;
    return true;
}

SdlOutput::~SdlOutput() {
    stop();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (audio_inited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlOutput::start(Mixer& mixer) {
    if (device_ == 0 || running_) return;
    SDL_LockAudioDevice(device_);
    mixer_ = &mixer;
    SDL_UnlockAudioDevice(device_);
    running_ = true;
    mixer.on_wake([this] {
        {
            std::lock_guard<std::mutex> hold(lock_);
            wake_ = true;
        }
        changed_.notify_one();
    });
    keeper_ = std::thread([this, &mixer] { keep(mixer); });
    SDL_PauseAudioDevice(device_, 0);
}

void SdlOutput::stop() {
    if (!running_) return;
    mixer_->on_wake({});
    {
        std::lock_guard<std::mutex> hold(lock_);
        running_ = false;
    }
    changed_.notify_one();
    // With the keeper gone nothing else changes device_, so it is read below without lock_.
    keeper_.join();
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, 1);
        SDL_LockAudioDevice(device_);
    }
    mixer_ = nullptr;
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlOutput::reopen() {
    SDL_AudioSpec want = spec_;
    want.callback = &SdlOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Exactly the first open's format: SDL converts if the device has changed since.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        if (!lost_said_) std::fprintf(stderr, "sbsim: no sound device: %s\n", SDL_GetError());
        lost_said_ = true;
        return;
    }
    lost_said_ = false;
    SDL_PauseAudioDevice(device, 0);
    std::lock_guard<std::mutex> hold(lock_);
    device_ = device;
}

void SdlOutput::keep(Mixer& mixer) {
    std::unique_lock<std::mutex> hold(lock_);
    while (running_) {
        changed_.wait(hold, [this] {
            return !running_ || (idle_ && device_ != 0) || (wake_ && device_ == 0);
        });
        if (!running_) break;
        if (device_ == 0) {
            // Cleared before the attempt: if reopening fails, the keeper waits for the next
            // request instead of trying in a loop.
            wake_ = idle_ = false;
            hold.unlock();
            reopen();
            hold.lock();
            continue;
        }
        // A wake from before this moment changed nothing the mixer still sees; one after it
        // opens the device again.
        idle_ = wake_ = false;
        // A request may have come since the callback set idle_, so the mixer is asked again before
        // the device goes.
        if (!mixer.idle()) continue;
        const SDL_AudioDeviceID device = device_;
        // Zero before the close, so that a wake during it meets the reopen condition on the next
        // pass.
        device_ = 0;
        hold.unlock();
        SDL_CloseAudioDevice(device);  // waits for the callback: the lock is not held
        hold.lock();
    }
}

void SdlOutput::callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<SdlOutput*>(self);
    auto* samples = reinterpret_cast<float*>(stream);
    std::size_t frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    if (out->mixer_) {
        out->mixer_->render(samples, frames);
        // idle() gives the mixer's lock back before lock_ is taken here; keep() calls idle() with
        // lock_ held, so nesting them the other way round could deadlock.
        if (out->mixer_->idle()) {
            {
                std::lock_guard<std::mutex> hold(out->lock_);
                out->idle_ = true;
            }
            out->changed_.notify_one();
        }
    } else {
        SDL_memset(stream, 0, static_cast<std::size_t>(bytes));
    }
}

}  // namespace sbsim
