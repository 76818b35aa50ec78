// The driver's sound chain on random requests: a source resampled to the output rate, the
// sound stage (high-pass, fades, ring-out, a play over sound), the mixer's limiter and volume
// ramp. Whatever is asked, no sample leaves outside full scale or as a NaN, and the buffers
// are kept: blocks no larger than one rendered before allocate only while some buffer inside
// still grows to a size it has not needed yet (a few doublings), never block after block.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "sbsim/audio/mixer.h"
#include "sbsim/audio/resampler.h"
#include "sbsim/audio/sound_stage.h"
#include "sbsim/engine/music_engine.h"

namespace {

bool counting = false;
std::atomic<long> allocations{0};

void* allocate(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

constexpr int kRates[] = {8000, 22050, 44100, 48000, 49716, 96000};
constexpr std::size_t kMostFrames = 2048;
// The doublings that the chain's few buffers can take on their way to their largest size.
constexpr long kMostGrowths = 64;

// A tone, a square, noise or a constant at the source's own rate, up to 30 dB over full scale.
class Source : public sbsim::SoundStage::Source {
  public:
    Source(int in_rate, int out_rate) : rate_(in_rate), resampler_(in_rate, out_rate, 2) {}
    float amplitude = 1, hertz = 440;
    int shape = 0;

    void produce(float* out, std::size_t frames, bool) override {
        quiet_ = true;
        resampler_.render(out, frames, [this](float* dst, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) dst[2 * i] = dst[2 * i + 1] = next();
        });
        for (std::size_t i = 0; i < 2 * frames; ++i) quiet_ = quiet_ && out[i] == 0.0f;
    }
    bool died_away() const override { return quiet_; }
    void cut() override { on_ = false; }
    void restart() override {
        on_ = true;
        phase_ = 0;
        resampler_.reset();
    }

  private:
    float next() {
        if (!on_) return 0;
        phase_ += hertz / float(rate_);
        phase_ -= std::floor(phase_);
        noise_ = noise_ * 1103515245u + 12345u;
        switch (shape) {
            case 0:
                return amplitude * std::sin(6.2831853f * phase_);
            case 1:
                return phase_ < 0.5f ? amplitude : -amplitude;
            case 2:
                return amplitude * (float(noise_ >> 8) / float(1 << 23) - 1.0f);
            default:
                return amplitude;
        }
    }

    int rate_;
    sbsim::Resampler resampler_;
    float phase_ = 0;
    unsigned noise_ = 1;
    bool on_ = false, quiet_ = true;
};

class StageEngine : public sbsim::MusicEngine {
  public:
    StageEngine(int in_rate, int out_rate) : source(in_rate, out_rate), stage(out_rate, 2) {}
    bool load(std::vector<uint8_t>) override { return true; }
    bool loaded() const override { return true; }
    void play() override { stage.play(source); }
    void stop() override { stage.fade_out(); }
    void pause() override { stage.fade_out(); }
    void resume() override { stage.resume(); }
    bool playing() const override { return true; }
    bool paused() const override { return false; }
    int marker() const override { return 0; }
    void set_clock_divisor(uint16_t) override {}
    void set_transpose(int) override {}
    void set_repeat(uint16_t) override {}
    bool audible() const override { return stage.audible(); }
    void render(float* stereo, std::size_t frames) override {
        stage.render(stereo, frames, source);
    }

    Source source;
    sbsim::SoundStage stage;
};

}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return operator new(n, std::nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int out_rate = kRates[data[0] % std::size(kRates)];
    const int in_rate = kRates[data[1] % std::size(kRates)];
    allocations = 0;
    StageEngine engine(in_rate, out_rate);
    sbsim::Mixer mixer(out_rate);
    mixer.add(&engine);
    std::vector<float> out(2 * kMostFrames);
    std::size_t warm = 0, rendered = 0;
    for (std::size_t i = 2; i + 1 < size && rendered < 20 * kMostFrames; i += 2) {
        const uint8_t arg = data[i + 1];
        if (data[i] % 8 == 0) {
            const std::size_t frames = std::size_t(arg) * 8 + 1;
            counting = frames <= warm;
            mixer.render(out.data(), frames);
            counting = false;
            if (frames > warm) warm = frames;
            if (allocations > kMostGrowths) std::abort();  // allocating block after block
            for (std::size_t s = 0; s < 2 * frames; ++s)
                if (!(std::fabs(out[s]) <= 1.0f)) std::abort();  // NaN fails this too
            rendered += frames;
            continue;
        }
        std::lock_guard lock(mixer.lock());
        switch (data[i] % 8) {
            case 1:
                engine.play();
                break;
            case 2:
                engine.stop();
                break;
            case 3:
                engine.resume();
                break;
            case 4:
                engine.stage.ring_out();
                break;
            case 5:
                mixer.set_volume(arg % 101);
                break;
            case 6:
                engine.source.amplitude = float(arg) / 8.0f;
                break;
            default:
                engine.source.hertz = 20.0f + float(arg) * 90.0f;
                engine.source.shape = arg % 4;
                break;
        }
    }
    return 0;
}
