/*
 * Plays notes on an OPL chip by turning them into register writes, with a shadow record of what
 * each voice is doing. A melodic note picks a voice, loads its instrument with the velocity folded
 * into the level, then sets the pitch and the key bit together. In rhythm mode channels 11 to 15
 * bypass the voices and strike drums through bits of a single register. Voice choice rests on a
 * counter stamped at note starts and releases, and rewind() restores the chip and the shadow state
 * together, because later writes are built from that state.
 */
#include "sbsim/fm/fm_voices.h"

#include <algorithm>
#include <cmath>

namespace sbsim::fm {

namespace {

using namespace opl;

// Operator offsets of the nine channels' modulators.
constexpr std::array<uint8_t, 9> modulator_of = {0, 1, 2, 8, 9, 10, 16, 17, 18};

constexpr uint8_t carrier_of(int channel) {
    return static_cast<uint8_t>(modulator_of[channel] + carrier_offset);
}

// The register of `group` for an operator offset or a channel.
constexpr uint8_t reg(uint8_t group, int index) {
    return static_cast<uint8_t>(group + index);
}

// Bass drum on channel 6 (both operators), then the single-operator instruments.
struct Drum {
    uint8_t key;
    uint8_t opl_channel;
    uint8_t op;  // operator offset
};
constexpr int bass_drum_channel = 6;
// Indexed by channel minus first_rhythm_channel, so the order must stay that of channels 11 to 15.
constexpr std::array<Drum, 5> drums = {{
    {bass_drum_key, bass_drum_channel, modulator_of[bass_drum_channel]},
    {snare_key, 7, carrier_of(7)},
    {tom_key, 8, modulator_of[8]},
    {cymbal_key, 8, carrier_of(8)},
    {hi_hat_key, 7, modulator_of[7]},
}};

// A soft organ tone for files without instruments.
constexpr Instrument plain_tone = {0x01, 0x01, 0x10, 0x00, 0xF2, 0xF2,
                                   0x54, 0x54, 0x00, 0x00, 0x06};

// Extra attenuation in steps of 0.75 dB for a velocity, following a 40 log10 curve.
uint8_t velocity_attenuation(int velocity) {
    // The lower bound keeps the division away from zero. Velocity 127 gives 0 steps, 64 gives 11.9
    // dB or 16 steps, and 1 would give 112 steps, which is capped at the field's maximum of 63.
    velocity = std::clamp(velocity, 1, 127);
    double db = 40.0 * std::log10(127.0 / velocity);
    return static_cast<uint8_t>(std::min(63.0, std::round(db / 0.75)));
}

// Adds attenuation to the low six bits and keeps the key scaling bits above them. The sum stops at
// 63 so that it can't carry into those bits: 0x50 plus 16 gives 0x60, while 0x7A plus 16 gives
// 0x7F.
uint8_t level_with(uint8_t level, uint8_t extra) {
    int total = std::min<int>(total_level, (level & total_level) + extra);
    return static_cast<uint8_t>((level & ~total_level) | total);
}

// Block and frequency number of a key, 440 Hz at key 69, with a bend in semitones.
void frequency_of(double key, int& block, int& fnum) {
    double hz = 440.0 * std::pow(2.0, (key - 69.0) / 12.0);
    // The lowest block whose number fits in ten bits gives the finest pitch steps. Key 69 gives
    // 9280 in block 0 and halves with each block until 580 fits in block 4.
    for (block = 0; block < 7; ++block) {
        fnum = static_cast<int>(std::lround(hz * std::ldexp(1.0, 20 - block) / opl_native_rate));
        if (fnum < 1024) return;
    }
    // Too high even for block 7, where the loop leaves block; the pitch sticks at the highest
    // number.
    fnum = std::min(1023, static_cast<int>(std::lround(hz * 8192.0 / opl_native_rate)));
}

// The block and the frequency number's top bits, as ch_key_block_fnum holds them.
uint8_t block_fnum_bits(int block, int fnum) {
    // For block 4 and number 580 (0x244) this is 0x12; the low byte 0x44 goes to ch_fnum_low.
    return static_cast<uint8_t>(((block & 7) << 2) | ((fnum >> 8) & 3));
}

}  // namespace

// The instruments must be in place first, since rewind() assigns programs by their count.
void FmVoices::reset(std::vector<Instrument> instruments) {
    instruments_ = std::move(instruments);
    rewind();
}

void FmVoices::rewind() {
    chip_.reset();
    // Has to follow the chip's reset, which would clear it again.
    chip_.write(test, waveform_select);  // let the instruments choose their waveforms
    chip_.write(note_select, 0x00);
    chip_.write(opl::rhythm, 0x00);
    for (int ch = 0; ch < 16; ++ch) {
        programs_[ch] = ch < static_cast<int>(instruments_.size()) ? ch : 0;
        bends_[ch] = 8192;
    }
    voices_ = {};
    rhythm_ = false;
    rhythm_bits_ = 0;
}

// A program number beyond the list falls back to the plain tone, which also covers an empty list.
const Instrument& FmVoices::instrument_of(int channel) const {
    int p = programs_[channel];
    return p < static_cast<int>(instruments_.size()) ? instruments_[p] : plain_tone;
}

void FmVoices::program(int channel, int instrument) {
    programs_[channel] = instrument;
}

// The bend is stored for later notes, and held notes are retuned with the key bit still set, as
// dropping it would release them. Released voices keep the pitch they had.
void FmVoices::pitch_bend(int channel, int value) {
    bends_[channel] = value;
    for (int v = 0; v < melodic_voices(); ++v) {
        if (voices_[v].on && voices_[v].channel == channel) {
            set_pitch(v, channel, voices_[v].key, true);
        }
    }
}

// Always finds a voice, because the first one looked at is accepted unconditionally. Silenced
// voices hold instrument -1 and so never count as already loaded.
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
        // Never used voices have stamp 0 and so come before released ones; on a tie the lower
        // number stays.
        return a.since < b.since;
    };
    for (int v = 0; v < melodic_voices(); ++v) {
        if (better(v, best)) best = v;
    }
    return best;
}

void FmVoices::load(int voice, const Instrument& ins, int velocity) {
    uint8_t m = modulator_of[voice], c = carrier_of(voice);
    uint8_t extra = velocity_attenuation(velocity);
    // In additive connection the modulator sounds too, so the velocity scales it as well.
    bool both_sound = ins.feedback & additive;
    chip_.write(reg(op_character, m), ins.mod_char);
    chip_.write(reg(op_character, c), ins.car_char);
    // In FM connection the modulator's level shapes the timbre rather than the loudness, so it's
    // left as recorded.
    chip_.write(reg(op_level, m), both_sound ? level_with(ins.mod_level, extra) : ins.mod_level);
    chip_.write(reg(op_level, c), level_with(ins.car_level, extra));
    chip_.write(reg(op_attack_decay, m), ins.mod_attack);
    chip_.write(reg(op_attack_decay, c), ins.car_attack);
    chip_.write(reg(op_sustain_release, m), ins.mod_sustain);
    chip_.write(reg(op_sustain_release, c), ins.car_sustain);
    chip_.write(reg(op_waveform, m), ins.mod_wave & waveform_bits);
    chip_.write(reg(op_waveform, c), ins.car_wave & waveform_bits);
    chip_.write(reg(ch_feedback_connection, voice), ins.feedback & feedback_connection_bits);
}

void FmVoices::set_pitch(int voice, int channel, int key, bool keyed) {
    int block = 0, fnum = 0;
    // 4096 steps make a semitone: 12288 is one up, 0 is two down.
    double bend = (bends_[channel] - 8192) / 4096.0;
    frequency_of(key + bend, block, fnum);
    const uint8_t high = block_fnum_bits(block, fnum);
    chip_.write(reg(ch_fnum_low, voice), static_cast<uint8_t>(fnum & 0xFF));
    chip_.write(reg(ch_key_block_fnum, voice), keyed ? (high | opl::key_on) : high);
    // Kept without the key bit, so that a later key-off can write the same pitch back and the
    // release doesn't change note.
    voices_[voice].block_fnum_high = high;
}

void FmVoices::note_on(int channel, int key, int velocity) {
    if (rhythm_ && channel >= first_rhythm_channel) {
        rhythm_on(channel - first_rhythm_channel, key, velocity);
        return;
    }
    int v = choose_voice(channel);
    Voice& voice = voices_[v];
    // A stolen voice is keyed off first, since the envelope starts afresh only when the key bit
    // goes from 0 to 1.
    if (voice.on) chip_.write(reg(ch_key_block_fnum, v), voice.block_fnum_high);
    // Loaded every time: the velocity sets the level, and it costs a few register writes.
    load(v, instrument_of(channel), velocity);
    voice = Voice{true, channel, key, velocity, programs_[channel], ++clock_, 0};
    // Must come after the voice record is replaced, which zeroes block_fnum_high, and after
    // load(), so that the note starts with its own instrument.
    set_pitch(v, channel, key, true);
}

void FmVoices::note_off(int channel, int key) {
    if (rhythm_ && channel >= first_rhythm_channel) {
        rhythm_off(channel - first_rhythm_channel);
        return;
    }
    // One note-off ends one voice: if a key was struck twice on the channel, the second voice
    // sounds until another note-off. Without a match nothing happens.
    for (int v = 0; v < melodic_voices(); ++v) {
        Voice& voice = voices_[v];
        if (voice.on && voice.channel == channel && voice.key == key) {
            chip_.write(reg(ch_key_block_fnum, v), voice.block_fnum_high);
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
    chip_.write(reg(op_character, d.op), ins.mod_char);
    chip_.write(reg(op_attack_decay, d.op), ins.mod_attack);
    chip_.write(reg(op_sustain_release, d.op), ins.mod_sustain);
    chip_.write(reg(op_waveform, d.op), ins.mod_wave & waveform_bits);
    if (drum == 0) {
        const uint8_t c = carrier_of(bass_drum_channel);
        chip_.write(reg(op_level, d.op), ins.mod_level);
        chip_.write(reg(op_character, c), ins.car_char);
        chip_.write(reg(op_level, c), level_with(ins.car_level, extra));
        chip_.write(reg(op_attack_decay, c), ins.car_attack);
        chip_.write(reg(op_sustain_release, c), ins.car_sustain);
        chip_.write(reg(op_waveform, c), ins.car_wave & waveform_bits);
        chip_.write(reg(ch_feedback_connection, bass_drum_channel),
                    ins.feedback & feedback_connection_bits);
    } else {
        chip_.write(reg(op_level, d.op), level_with(ins.mod_level, extra));
    }
    // The hi-hat shares channel 7 with the snare and the cymbal channel 8 with the tom; the
    // snare and the tom set those pitches.
    if (drum <= 2) {
        int block = 0, fnum = 0;
        frequency_of(key, block, fnum);
        chip_.write(reg(ch_fnum_low, d.opl_channel), static_cast<uint8_t>(fnum & 0xFF));
        // No key bit here: drums are keyed through the rhythm register.
        chip_.write(reg(ch_key_block_fnum, d.opl_channel), block_fnum_bits(block, fnum));
    }
    // With the bass drum and snare held (0x18), a new snare stroke writes 0x30 and then 0x38, so
    // the snare's bit falls and rises while the bass drum's stays set.
    rhythm_bits_ &= static_cast<uint8_t>(~d.key);
    chip_.write(opl::rhythm, rhythm_mode | rhythm_bits_);  // strike again even if still held
    rhythm_bits_ |= d.key;
    chip_.write(opl::rhythm, rhythm_mode | rhythm_bits_);
}

void FmVoices::rhythm_off(int drum) {
    rhythm_bits_ &= static_cast<uint8_t>(~drums[drum].key);
    chip_.write(opl::rhythm, rhythm_mode | rhythm_bits_);
}

void FmVoices::set_rhythm(bool on) {
    // A repeated request must not cut the notes or drums now sounding.
    if (on == rhythm_) return;
    for (int v = 6; v < 9; ++v) {  // the voices that change hands
        // Once rhythm mode is on, note_off() searches only voices 0 to 5, so a note left on here
        // would never be released.
        if (voices_[v].on) chip_.write(reg(ch_key_block_fnum, v), voices_[v].block_fnum_high);
        voices_[v] = {};
    }
    rhythm_ = on;
    rhythm_bits_ = 0;
    chip_.write(opl::rhythm, on ? rhythm_mode : 0x00);
}

void FmVoices::silence_voice(int v) {
    chip_.write(reg(ch_key_block_fnum, v), voices_[v].block_fnum_high);
    for (uint8_t op : {modulator_of[v], carrier_of(v)}) {
        chip_.write(reg(op_level, op), total_level);     // quietest
        chip_.write(reg(op_sustain_release, op), 0xFF);  // fastest release
    }
    voices_[v].on = false;
    // The levels and release rates just overwritten no longer match the instrument, so the voice
    // must not pass for one that holds it.
    voices_[v].instrument = -1;
}

void FmVoices::silence() {
    for (int v = 0; v < 9; ++v) silence_voice(v);
    rhythm_bits_ = 0;
    // The drum keys drop but the mode bit stays in step with rhythm_, as later notes are still
    // routed by it.
    chip_.write(opl::rhythm, rhythm_ ? rhythm_mode : 0x00);
}

void FmVoices::release_channel(int channel) {
    if (rhythm_ && channel >= first_rhythm_channel) {
        rhythm_off(channel - first_rhythm_channel);
        return;
    }
    // Unlike note_off() this goes through all melodic voices, as a channel can hold a chord.
    for (int v = 0; v < melodic_voices(); ++v) {
        Voice& voice = voices_[v];
        if (!voice.on || voice.channel != channel) continue;
        chip_.write(reg(ch_key_block_fnum, v), voice.block_fnum_high);
        voice.on = false;
        voice.since = ++clock_;
    }
}

void FmVoices::silence_channel(int channel) {
    if (rhythm_ && channel >= first_rhythm_channel) {
        rhythm_off(channel - first_rhythm_channel);
        return;
    }
    for (int v = 0; v < melodic_voices(); ++v) {
        // The on flag isn't checked, so that a released note still fading is cut too.
        if (voices_[v].channel == channel) silence_voice(v);
    }
}

}  // namespace sbsim::fm
