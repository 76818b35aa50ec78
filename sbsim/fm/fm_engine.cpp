#include "sbsim/fm/fm_engine.h"

#include <algorithm>
#include <cstdlib>

#include "sbsim/audio/resampler.h"
#include "sbsim/audio/sound_stage.h"
#include "sbsim/fm/cmf_file.h"
#include "sbsim/fm/fm_voices.h"
#include "sbsim/fm/opl_chip.h"
#include "sbsim/protocol/functions.h"
#include "sbsim/sequencer/player.h"

namespace sbsim {

bool parse_fm_emulator(std::string_view name, FmEmulator& which) {
    if (name == "nuked") {
        which = FmEmulator::nuked;
    } else if (name == "fast") {
        which = FmEmulator::fast;
    } else {
        return false;
    }
    return true;
}

namespace {

constexpr uint8_t controller_marker = 0x66;
constexpr uint8_t controller_rhythm = 0x67;
// What marker() answers while music plays and no marker has been passed yet: any value but 0,
// which means the music has ended.
constexpr int marker_none_yet = 0xFFFF;
// The chip's samples to full scale: the game's tune then plays as loud as its MIDI version
// does on the synthesizer, with the headroom that gives.
constexpr float chip_scale = 0.65f / 32768.0f;

class FmEngine final : public MusicEngine, private seq::Sink, private SoundStage::Source {
  public:
    FmEngine(int output_rate, std::unique_ptr<fm::OplChip> chip)
        : chip_(std::move(chip)),
          voices_(*chip_),
          player_(*this, fm::opl_native_rate),
          resampler_(fm::opl_native_rate, output_rate, 1),
          stage_(output_rate, 1) {}

    bool load(std::vector<uint8_t> file) override {
        auto cmf = fm::read_cmf(file);
        if (!cmf) return false;
        player_.load(std::move(cmf->music));
        // The chip is cleared when the music plays: a stop's fade may still be sounding.
        voices_.set_instruments(std::move(cmf->instruments));
        player_.set_tick_rate(cmf->ticks_per_second);
        player_.set_fixed_pitch_channels(0);
        marker_ = 0;
        return true;
    }
    bool loaded() const override { return player_.has_music(); }

    void play() override {
        player_.play();
        player_.set_fixed_pitch_channels(0);
        marker_ = marker_none_yet;
        stage_.play(*this);
    }
    void stop() override { player_.stop(); }
    void pause() override { player_.pause(); }
    void resume() override {
        if (!player_.paused()) return;
        const bool strike = stage_.resume();
        if (strike) quiet_frames_ = 0;
        player_.resume(strike);
    }
    bool playing() const override { return player_.playing(); }
    bool paused() const override { return player_.paused(); }
    int marker() const override { return player_.playing() || player_.paused() ? marker_ : 0; }

    void set_clock_divisor(uint16_t divisor) override {
        player_.set_tick_rate(protocol::divisor_clock_hz(divisor));
    }
    void set_transpose(int semitones) override {
        player_.set_transpose(std::clamp(semitones, -127, 127));
    }
    void set_repeat(uint16_t count) override { player_.set_repeat(count); }

    void render(float* stereo, std::size_t frames) override {
        if (stage_.render(stereo, frames, *this)) return;
        // Once the sound has ended, the chip only runs on until the silenced voices are still.
        if (quiet_frames_ > quiet_after) return;
        mono_.resize(frames);
        produce(mono_.data(), frames, true);
    }
    bool audible() const override { return stage_.audible() || quiet_frames_ <= quiet_after; }

  private:
    // Once the sound has ended, the silenced voices have faded after this many chip frames
    // (about 80 ms), and the chip need not run until the music goes on.
    static constexpr std::size_t quiet_after = 4096;
    // A block whose chip samples stay within this many steps of zero has died away.
    static constexpr int died_away_level = 1;

    void play_event(const seq::Event& e, const seq::Timeline&) override {
        if (stage_.ending()) return;  // a stop's releases: the fade closes those notes
        using seq::Status;
        if (e.is_note_off()) {
            voices_.note_off(e.channel(), e.data1);
            return;
        }
        switch (e.kind()) {
            case Status::note_on:
                voices_.note_on(e.channel(), e.data1, e.data2);
                break;
            case Status::controller:
                controller(e.channel(), e.data1, e.data2);
                break;
            case Status::program:
                voices_.program(e.channel(), e.data1);
                break;
            case Status::pitch_bend:
                voices_.pitch_bend(e.channel(), e.data1 | (e.data2 << 7));
                break;
            default:
                break;
        }
    }

    void controller(int channel, uint8_t number, uint8_t value) {
        if (number == controller_marker) {
            marker_ = value;
        } else if (number == controller_rhythm) {
            voices_.set_rhythm(value != 0);
            player_.set_fixed_pitch_channels(value != 0 ? fm::rhythm_channel_mask : 0);
        } else if (number == seq::all_notes_off) {
            voices_.release_channel(channel);
        } else if (number == seq::all_sound_off) {
            voices_.silence_channel(channel);
        }
    }

    // Stop and pause fade the sound out; the end of the music lets the released notes ring.
    // The voices are silenced once the ending is over.
    void silence() override { stage_.fade_out(); }
    void ended() override { stage_.ring_out(); }

    void produce(float* mono, std::size_t frames, bool advance) override {
        chip_peak_ = 0;
        resampler_.render(mono, frames, [this, advance](float* dst, std::size_t n) {
            chip_out_ = dst;
            if (!stage_.audible()) quiet_frames_ += n;
            if (advance) {
                player_.run(n);
            } else {
                render(n);
            }
        });
    }
    bool died_away() const override { return chip_peak_ <= died_away_level; }
    void cut() override {
        voices_.silence();
        quiet_frames_ = 0;
    }
    void restart() override {
        voices_.rewind();
        resampler_.reset();  // its history holds the old sound at full gain
        quiet_frames_ = 0;
    }

    void render(std::size_t frames) override {
        pcm_.resize(frames);
        chip_->generate(pcm_.data(), frames);
        for (std::size_t i = 0; i < frames; ++i) {
            chip_out_[i] = pcm_[i] * chip_scale;
            chip_peak_ = std::max(chip_peak_, std::abs(int{pcm_[i]}));
        }
        chip_out_ += frames;
    }

    std::unique_ptr<fm::OplChip> chip_;
    fm::FmVoices voices_;
    seq::Player player_;
    Resampler resampler_;
    int marker_ = 0;
    std::size_t quiet_frames_ = 0;
    SoundStage stage_;
    int chip_peak_ = 0;  // of the chip frames rendered for the present block
    float* chip_out_ = nullptr;
    std::vector<int16_t> pcm_;
    std::vector<float> mono_;
};

}  // namespace

std::unique_ptr<MusicEngine> make_fm_engine(int output_rate, FmEmulator which) {
    return make_fm_engine(output_rate, fm::make_opl_chip(which));
}

std::unique_ptr<MusicEngine> make_fm_engine(int output_rate, std::unique_ptr<fm::OplChip> chip) {
    return std::make_unique<FmEngine>(output_rate, std::move(chip));
}

}  // namespace sbsim
