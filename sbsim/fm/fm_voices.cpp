#include "sbsim/fm/fm_voices.h"

#include <algorithm>
#include <cmath>

namespace sbsim::fm {

namespace {

// Operator register offsets of the nine channels; the carrier is three further on.
constexpr std::array<uint8_t, 9> modulator_of = {0, 1, 2, 8, 9, 10, 16, 17, 18};

// Bass drum on channel 6 (both operators), then the single-operator instruments.
struct Drum {
    uint8_t bit;
    uint8_t opl_channel;
    uint8_t op;  // operator register offset
};
constexpr std::array<Drum, 5> drums = {{
    {0x10, 6, 0x10},  // bass drum (modulator; the carrier at 0x13)
    {0x08, 7, 0x14},  // snare: channel 7's carrier
    {0x04, 8, 0x12},  // tom: channel 8's modulator
    {0x02, 8, 0x15},  // cymbal: channel 8's carrier
    {0x01, 7, 0x11},  // hi-hat: channel 7's modulator
}};

// A soft organ tone for files without instruments.
constexpr Instrument plain_tone = {0x01, 0x01, 0x10, 0x00, 0xF2, 0xF2,
                                   0x54, 0x54, 0x00, 0x00, 0x06};

// Extra attenuation in steps of 0.75 dB for a velocity, following a 40 log10 curve.
uint8_t velocity_attenuation(int velocity) {
    velocity = std::clamp(velocity, 1, 127);
    double db = 40.0 * std::log10(127.0 / velocity);
    return static_cast<uint8_t>(std::min(63.0, std::round(db / 0.75)));
}

uint8_t level_with(uint8_t level, uint8_t extra) {
    int total = std::min(63, (level & 0x3F) + extra);
    return static_cast<uint8_t>((level & 0xC0) | total);
}

// Block and frequency number of a key, 440 Hz at key 69, with a bend in semitones.
void frequency_of(double key, int& block, int& fnum) {
    double hz = 440.0 * std::pow(2.0, (key - 69.0) / 12.0);
    for (block = 0; block < 7; ++block) {
        fnum = static_cast<int>(std::lround(hz * std::ldexp(1.0, 20 - block) / opl_native_rate));
        if (fnum < 1024) return;
    }
    fnum = std::min(1023, static_cast<int>(std::lround(hz * 8192.0 / opl_native_rate)));
}

}  // namespace

void FmVoices::reset(std::vector<Instrument> instruments) {
    instruments_ = std::move(instruments);
    rewind();
}

void FmVoices::rewind() {
    chip_.reset();
    chip_.write(0x01, 0x20);  // let the instruments choose their waveforms
    chip_.write(0x08, 0x00);
    chip_.write(0xBD, 0x00);
    for (int ch = 0; ch < 16; ++ch) {
        programs_[ch] = ch < static_cast<int>(instruments_.size()) ? ch : 0;
        bends_[ch] = 8192;
    }
    voices_ = {};
    rhythm_ = false;
    rhythm_bits_ = 0;
}

const Instrument& FmVoices::instrument_of(int channel) const {
    int p = programs_[channel];
    return p < static_cast<int>(instruments_.size()) ? instruments_[p] : plain_tone;
}

void FmVoices::program(int channel, int instrument) {
    programs_[channel] = instrument;
}

void FmVoices::pitch_bend(int channel, int value) {
    bends_[channel] = value;
    for (int v = 0; v < melodic_voices(); ++v) {
        if (voices_[v].on && voices_[v].channel == channel) {
            set_pitch(v, channel, voices_[v].key, true);
        }
    }
}

int FmVoices::choose_voice(int channel) {
    int best = -1;
    // A free voice that already holds this channel's instrument, else any free one, the one
    // free longest first (its release has faded most); else the note sounding longest.
    auto better = [&](int v, int current) {
        if (current < 0) return true;
        const Voice &a = voices_[v], &b = voices_[current];
        if (a.on != b.on) return !a.on;
        if (!a.on) {
            bool a_same = a.channel == channel && a.instrument == programs_[channel];
            bool b_same = b.channel == channel && b.instrument == programs_[channel];
            if (a_same != b_same) return a_same;
        }
        return a.since < b.since;
    };
    for (int v = 0; v < melodic_voices(); ++v) {
        if (better(v, best)) best = v;
    }
    return best;
}

void FmVoices::load(int voice, const Instrument& ins, int velocity) {
    uint8_t m = modulator_of[voice], c = static_cast<uint8_t>(m + 3);
    uint8_t extra = velocity_attenuation(velocity);
    bool additive = ins.feedback & 0x01;
    chip_.write(0x20 + m, ins.mod_char);
    chip_.write(0x20 + c, ins.car_char);
    chip_.write(0x40 + m, additive ? level_with(ins.mod_level, extra) : ins.mod_level);
    chip_.write(0x40 + c, level_with(ins.car_level, extra));
    chip_.write(0x60 + m, ins.mod_attack);
    chip_.write(0x60 + c, ins.car_attack);
    chip_.write(0x80 + m, ins.mod_sustain);
    chip_.write(0x80 + c, ins.car_sustain);
    chip_.write(0xE0 + m, ins.mod_wave & 0x03);
    chip_.write(0xE0 + c, ins.car_wave & 0x03);
    chip_.write(static_cast<uint8_t>(0xC0 + voice), ins.feedback & 0x0F);
}

void FmVoices::set_pitch(int voice, int channel, int key, bool key_on) {
    int block = 0, fnum = 0;
    double bend = (bends_[channel] - 8192) / 4096.0;
    frequency_of(key + bend, block, fnum);
    auto high = static_cast<uint8_t>(((block & 7) << 2) | ((fnum >> 8) & 3));
    chip_.write(static_cast<uint8_t>(0xA0 + voice), static_cast<uint8_t>(fnum & 0xFF));
    chip_.write(static_cast<uint8_t>(0xB0 + voice), key_on ? (high | 0x20) : high);
    voices_[voice].block_fnum_high = high;
}

void FmVoices::note_on(int channel, int key, int velocity) {
    if (rhythm_ && channel >= first_rhythm_channel) {
        rhythm_on(channel - first_rhythm_channel, key, velocity);
        return;
    }
    int v = choose_voice(channel);
    Voice& voice = voices_[v];
    if (voice.on) chip_.write(static_cast<uint8_t>(0xB0 + v), voice.block_fnum_high);
    // Loaded every time: the velocity sets the level, and it costs a few register writes.
    load(v, instrument_of(channel), velocity);
    voice = Voice{true, channel, key, velocity, programs_[channel], ++clock_, 0};
    set_pitch(v, channel, key, true);
}

void FmVoices::note_off(int channel, int key) {
    if (rhythm_ && channel >= first_rhythm_channel) {
        rhythm_off(channel - first_rhythm_channel);
        return;
    }
    for (int v = 0; v < melodic_voices(); ++v) {
        Voice& voice = voices_[v];
        if (voice.on && voice.channel == channel && voice.key == key) {
            chip_.write(static_cast<uint8_t>(0xB0 + v), voice.block_fnum_high);
            voice.on = false;
            voice.since = ++clock_;
            return;
        }
    }
}

void FmVoices::rhythm_on(int drum, int key, int velocity) {
    const Drum& d = drums[drum];
    const Instrument& ins = instrument_of(first_rhythm_channel + drum);
    uint8_t extra = velocity_attenuation(velocity);
    // Single-operator instruments take the record's modulator half.
    chip_.write(0x20 + d.op, ins.mod_char);
    chip_.write(0x60 + d.op, ins.mod_attack);
    chip_.write(0x80 + d.op, ins.mod_sustain);
    chip_.write(0xE0 + d.op, ins.mod_wave & 0x03);
    if (drum == 0) {
        chip_.write(0x40 + d.op, ins.mod_level);
        chip_.write(0x20 + 0x13, ins.car_char);
        chip_.write(0x40 + 0x13, level_with(ins.car_level, extra));
        chip_.write(0x60 + 0x13, ins.car_attack);
        chip_.write(0x80 + 0x13, ins.car_sustain);
        chip_.write(0xE0 + 0x13, ins.car_wave & 0x03);
        chip_.write(0xC6, ins.feedback & 0x0F);
    } else {
        chip_.write(0x40 + d.op, level_with(ins.mod_level, extra));
    }
    // The hi-hat shares channel 7 with the snare and the cymbal channel 8 with the tom; the
    // snare and the tom set those pitches.
    if (drum <= 2) {
        int block = 0, fnum = 0;
        frequency_of(key, block, fnum);
        chip_.write(static_cast<uint8_t>(0xA0 + d.opl_channel), static_cast<uint8_t>(fnum & 0xFF));
        chip_.write(static_cast<uint8_t>(0xB0 + d.opl_channel),
                    static_cast<uint8_t>(((block & 7) << 2) | ((fnum >> 8) & 3)));
    }
    rhythm_bits_ &= static_cast<uint8_t>(~d.bit);
    chip_.write(0xBD, 0x20 | rhythm_bits_);  // strike again even if still held
    rhythm_bits_ |= d.bit;
    chip_.write(0xBD, 0x20 | rhythm_bits_);
}

void FmVoices::rhythm_off(int drum) {
    rhythm_bits_ &= static_cast<uint8_t>(~drums[drum].bit);
    chip_.write(0xBD, 0x20 | rhythm_bits_);
}

void FmVoices::set_rhythm(bool on) {
    if (on == rhythm_) return;
    for (int v = 6; v < 9; ++v) {  // the voices that change hands
        if (voices_[v].on) chip_.write(static_cast<uint8_t>(0xB0 + v), voices_[v].block_fnum_high);
        voices_[v] = {};
    }
    rhythm_ = on;
    rhythm_bits_ = 0;
    chip_.write(0xBD, on ? 0x20 : 0x00);
}

void FmVoices::silence() {
    for (int v = 0; v < 9; ++v) {
        chip_.write(static_cast<uint8_t>(0xB0 + v), voices_[v].block_fnum_high);
        uint8_t m = modulator_of[v];
        for (uint8_t op : {m, static_cast<uint8_t>(m + 3)}) {
            chip_.write(0x40 + op, 0x3F);  // quietest
            chip_.write(0x80 + op, 0xFF);  // fastest release
        }
        voices_[v].on = false;
        voices_[v].instrument = -1;
    }
    rhythm_bits_ = 0;
    chip_.write(0xBD, rhythm_ ? 0x20 : 0x00);
}

}  // namespace sbsim::fm
