#include "sbsim/midi/midi_engine.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "sbsim/audio/sound_stage.h"
#include "sbsim/midi/smf_file.h"
#include "sbsim/sequencer/player.h"

namespace sbsim {

namespace {

// What a channel was last told, so that a channel a new format brings in sounds as the music
// set it up, although its messages were dropped while the old format left it silent.
struct ChannelSetup {
    int program = 0;
    std::array<int, 128> controllers{};
    std::array<bool, 128> controller_set{};
    int pitch_bend = 8192;
};

// Controllers worth replaying on a format change: bank, volume, pan, expression, sustain,
// reverb and chorus sends.
constexpr std::array<int, 9> replayed_controllers{0, 32, 7, 10, 11, 64, 91, 93, 1};

// Measured on the 31 songs of openttd-openmsx and the game's tune: the loudest peak stays
// 1.3 dB under full scale, under the limiter's knee.
constexpr double synth_gain = 0.3;

// Under this (-100 dB) what the synthesizer makes counts as still: its effects have rung out.
constexpr float still_level = 1e-5f;

// The synthesizer reads a soundfont's samples in an OpenMP loop, which would leave a pool of
// one idle thread per core behind for the driver's whole life; one thread reads it well. The
// runtime is the one the synthesizer was built with, if any: it is asked, not linked.
void one_loader_thread() {
    using SetThreads = void (*)(int);
    if (void* set = dlsym(RTLD_DEFAULT, "omp_set_num_threads"))
        reinterpret_cast<SetThreads>(set)(1);
}

void quiet_synth_logging() {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
}

class FluidMidiEngine final : public MidiEngine, private seq::Sink, private SoundStage::Source {
  public:
    FluidMidiEngine(int output_rate, fluid_settings_t* settings, fluid_synth_t* synth)
        : settings_(settings), synth_(synth), player_(*this, output_rate), stage_(output_rate, 2) {
        apply_format();
    }
    ~FluidMidiEngine() override {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }

    bool load(std::vector<uint8_t> file) override {
        auto smf = midi::read_smf(file);
        if (!smf) return false;
        ticks_per_quarter_ = smf->ticks_per_quarter;
        player_.load(std::move(smf->music));
        return true;
    }
    bool loaded() const override { return player_.has_music(); }

    void play() override {
        player_.play();
        stage_.play(*this);
    }
    void stop() override { player_.stop(); }
    void pause() override { player_.pause(); }
    void resume() override {
        if (!player_.paused()) return;
        player_.resume(stage_.resume());
    }
    bool playing() const override { return player_.playing(); }
    bool paused() const override { return player_.paused(); }
    int marker() const override { return 0; }  // markers are an FM feature

    // The file's tempo map sets the MIDI clock; a divisor meant for the FM clock is ignored.
    void set_clock_divisor(uint16_t) override {}
    void set_transpose(int semitones) override { player_.set_transpose(semitones); }
    void set_repeat(uint16_t count) override { player_.set_repeat(count); }

    void set_midi_format(midi::MidiFormat format) override {
        if (format == format_) return;
        format_ = format;
        fluid_synth_all_sounds_off(synth_, -1);
        apply_format();
        for (int ch = 0; ch < 16; ++ch) replay_setup(ch);
    }
    midi::MidiFormat midi_format() const override { return format_; }

    void render(float* stereo, std::size_t frames) override {
        if (stage_.render(stereo, frames, *this)) {
            still_ = false;
            return;
        }
        if (still_) return;
        // The reverb and the chorus ring on after the voices are cut: rendered unheard until
        // they are still, so that none of it is left over for the next sound.
        unheard_.assign(2 * frames, 0.0f);
        produce(unheard_.data(), frames, true);
        still_ = died_away();
    }
    bool audible() const override { return stage_.audible() || !still_; }

  private:
    void apply_format() {
        const int drums = format_ == midi::MidiFormat::basic ? 15 : 9;
        player_.set_fixed_pitch_channels(static_cast<uint16_t>(1u << drums));
    }

    void replay_setup(int channel) {
        const int to = midi::synth_channel(format_, channel);
        if (to == midi::no_channel) return;
        const ChannelSetup& s = setups_[channel];
        for (int cc : replayed_controllers) {
            if (s.controller_set[cc]) fluid_synth_cc(synth_, to, cc, s.controllers[cc]);
        }
        fluid_synth_program_change(synth_, to, s.program);
        fluid_synth_pitch_bend(synth_, to, s.pitch_bend);
    }

    void play_event(const seq::Event& e, const seq::Timeline& timeline) override {
        if (stage_.ending()) return;  // a stop's releases: the fade closes those notes
        using seq::Status;
        if (e.kind() == Status::meta) {
            if (uint32_t tempo = midi::tempo_of(e, timeline))
                player_.set_tick_rate(ticks_per_quarter_ * 1e6 / tempo);
            return;
        }
        if (e.kind() == Status::system_exclusive) {
            auto bytes = timeline.bytes_of(e);
            std::size_t n = bytes.size();
            if (n > 0 && bytes[n - 1] == seq::status_byte(Status::escape)) --n;  // its end
            std::vector<char> data(bytes.begin(), bytes.begin() + n);
            if (!data.empty())
                fluid_synth_sysex(synth_, data.data(), int(data.size()), nullptr, nullptr, nullptr,
                                  0);
            return;
        }
        if (!e.is_channel_message()) return;
        ChannelSetup& setup = setups_[e.channel()];
        switch (e.kind()) {
            case Status::controller:
                setup.controllers[e.data1] = e.data2;
                setup.controller_set[e.data1] = true;
                break;
            case Status::program:
                setup.program = e.data1;
                break;
            case Status::pitch_bend:
                setup.pitch_bend = e.data1 | (e.data2 << 7);
                break;
            default:
                break;
        }
        const int ch = midi::synth_channel(format_, e.channel());
        if (ch == midi::no_channel) return;
        if (e.is_note_off()) {
            fluid_synth_noteoff(synth_, ch, e.data1);
            return;
        }
        switch (e.kind()) {
            case Status::note_on:
                fluid_synth_noteon(synth_, ch, e.data1, e.data2);
                break;
            case Status::key_pressure:
                fluid_synth_key_pressure(synth_, ch, e.data1, e.data2);
                break;
            case Status::controller:
                fluid_synth_cc(synth_, ch, e.data1, e.data2);
                break;
            case Status::program:
                fluid_synth_program_change(synth_, ch, e.data1);
                break;
            case Status::channel_pressure:
                fluid_synth_channel_pressure(synth_, ch, e.data1);
                break;
            case Status::pitch_bend:
                fluid_synth_pitch_bend(synth_, ch, e.data1 | (e.data2 << 7));
                break;
            default:
                break;
        }
    }

    // Stop and pause fade the sound out; the end of the music lets it ring. The voices are cut
    // once the ending is over.
    void silence() override { stage_.fade_out(); }
    void ended() override { stage_.ring_out(); }

    void produce(float* stereo, std::size_t frames, bool advance) override {
        out_ = stereo;
        peak_ = 0;
        if (advance) {
            player_.run(frames);
        } else {
            render(frames);
        }
    }
    bool died_away() const override {
        return fluid_synth_get_active_voice_count(synth_) == 0 && peak_ < still_level;
    }
    void cut() override {
        fluid_synth_all_sounds_off(synth_, -1);
        // The synthesizer renders whole blocks: what is left of the last one was made before
        // the cut and must not sound after it.
        const int block = fluid_synth_get_internal_bufsize(synth_);
        const auto left = static_cast<std::size_t>((block - int(synth_frames_ % block)) % block);
        scratch_.resize(2 * left);
        if (left > 0)
            fluid_synth_write_float(synth_, int(left), scratch_.data(), 0, 2, scratch_.data(), 1,
                                    2);
        synth_frames_ += left;
    }
    void restart() override {
        fluid_synth_system_reset(synth_);
        setups_ = {};
    }

    void render(std::size_t frames) override {
        scratch_.resize(2 * frames);
        fluid_synth_write_float(synth_, int(frames), scratch_.data(), 0, 2, scratch_.data(), 1, 2);
        synth_frames_ += frames;
        for (std::size_t i = 0; i < 2 * frames; ++i) {
            out_[i] += scratch_[i];
            peak_ = std::max(peak_, std::fabs(scratch_[i]));
        }
        out_ += 2 * frames;
    }

    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    seq::Player player_;
    midi::MidiFormat format_ = midi::MidiFormat::general;
    double ticks_per_quarter_ = 96;
    std::array<ChannelSetup, 16> setups_{};
    SoundStage stage_;
    float* out_ = nullptr;
    uint64_t synth_frames_ = 0;  // rendered by the synthesizer, in blocks of its own
    float peak_ = 0;             // of what the last produce made
    bool still_ = true;          // nothing rings on inside the synthesizer
    std::vector<float> scratch_, unheard_;
};

}  // namespace

std::unique_ptr<MidiEngine> make_midi_engine(int output_rate, const std::string& soundfont,
                                             std::string& error) {
    quiet_synth_logging();
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        error = "cannot set up the synthesizer";
        return nullptr;
    }
    fluid_settings_setnum(settings, "synth.sample-rate", output_rate);
    fluid_settings_setnum(settings, "synth.gain", synth_gain);
    // Reverb and chorus at the synthesizer's defaults: songs set their sends (CC 91, 93).
    fluid_settings_setint(settings, "synth.chorus.active", 1);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    fluid_settings_setint(settings, "synth.polyphony", 128);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);  // the mixer's lock guards it
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        error = "cannot set up the synthesizer";
        return nullptr;
    }
    one_loader_thread();
    if (fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        error = soundfont + ": not a soundfont that can be loaded";
        return nullptr;
    }
    return std::make_unique<FluidMidiEngine>(output_rate, settings, synth);
}

}  // namespace sbsim
