/*
 * Turns a Tune into the bytes of a CMF song or a standard MIDI file. Both exports collect messages
 * in whatever order is handy, each with its tick and rank, and let in_order sort them before a
 * writer packs them. The CMF form merges all parts into one list, while the MIDI form gives each
 * part its own track.
 */
#include <algorithm>

#include "tools/music/tune.h"

namespace zb::music {

namespace {

constexpr int gm_drum_channel = 9;

// Messages at one tick go out as: notes off, then settings, then notes on, so that a note
// struck again at the moment it ends sounds again.
struct Ordered {
    uint32_t tick;
    // 0 for a note off, 1 for a setting, 2 for a note on.
    int order;
    std::vector<uint8_t> bytes;
};

std::vector<TimedMessage> in_order(std::vector<Ordered> list) {
    // Messages that tie on tick and order stay as they were added, so the patch settings precede
    // the rhythm switch at tick 0.
    std::stable_sort(list.begin(), list.end(), [](const Ordered& a, const Ordered& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<TimedMessage> out;
    for (auto& m : list) out.push_back({m.tick, std::move(m.bytes)});
    return out;
}

uint32_t sounding_length(const Note& n, const Part& p) {
    // The gate is a percentage and the fraction is dropped: length 48 at gate 90 sounds for 43
    // ticks. The minimum of one tick matters because an off on the note's own tick would sort
    // before its on and leave the note sounding.
    return std::max<uint32_t>(1, n.length * uint32_t(p.gate) / 100);
}

void add_note(std::vector<Ordered>& out, const Note& n, const Part& p, int channel, int key) {
    auto status = uint8_t(channel);
    out.push_back({n.start, 2, {uint8_t(0x90 | status), uint8_t(key), uint8_t(n.velocity)}});
    out.push_back({n.start + sounding_length(n, p), 0, {uint8_t(0x80 | status), uint8_t(key), 0}});
}

}  // namespace

std::vector<uint8_t> tune_to_cmf(const Tune& tune) {
    CmfSong song;
    song.ticks_per_quarter = uint16_t(tune.ticks_per_quarter);
    song.ticks_per_second = uint16_t(tune.clock);
    song.title = tune.title;
    // Instruments keep the order of tune.patches, so a part's patch index serves directly as its
    // program number below.
    for (const Patch& p : tune.patches) song.instruments.push_back(p.record);
    std::vector<Ordered> list;
    bool rhythm = false;
    for (const Part& p : tune.parts) {
        list.push_back({0, 1, {uint8_t(0xC0 | p.channel), uint8_t(p.patch)}});
        rhythm = rhythm || p.is_drum;
    }
    // Controller 0x67 switches rhythm mode for the whole song, so it has to wait until every part
    // has been looked at.
    list.push_back({0, 1, {0xB0, 0x67, uint8_t(rhythm ? 1 : 0)}});
    for (auto [tick, number] : tune.markers)
        list.push_back({tick, 1, {0xB0, 0x66, uint8_t(number)}});
    for (const Note& n : tune.notes) {
        const Part& p = tune.parts[n.part];
        add_note(list, n, p, p.channel, p.is_drum ? p.fm_key : n.key);
    }
    song.messages = in_order(std::move(list));
    song.end_tick = tune.length;
    return write_cmf(song);
}

std::vector<uint8_t> tune_to_midi(const Tune& tune) {
    std::vector<MidiTrack> tracks;
    for (std::size_t i = 0; i < tune.parts.size(); ++i) {
        const Part& p = tune.parts[i];
        std::vector<Ordered> list;
        int channel = p.is_drum ? gm_drum_channel : p.channel;
        if (!p.is_drum) {
            // gm_program counts from 1 and the message from 0, so program 1 is sent as 0. Drum
            // parts send none, as General MIDI picks drums by key on channel 9.
            list.push_back(
                {0, 1, {uint8_t(0xC0 | channel), uint8_t(tune.patches[p.patch].gm_program - 1)}});
        }
        if (i == 0) {  // markers ride on the first part's track, as text
            for (auto [tick, number] : tune.markers) {
                std::string text = std::to_string(number);
                std::vector<uint8_t> meta(2 + text.size());
                meta[0] = 0xFF;
                meta[1] = 0x06;
                std::copy(text.begin(), text.end(), meta.begin() + 2);
                list.push_back({tick, 1, meta});
            }
        }
        for (const Note& n : tune.notes) {
            if (n.part == int(i)) add_note(list, n, p, channel, p.is_drum ? p.gm_key : n.key);
        }
        tracks.push_back({p.name, in_order(std::move(list))});
    }
    // The tempo goes out as microseconds per quarter note: 120 gives 500000. It must not be zero.
    return write_smf(uint16_t(tune.ticks_per_quarter), uint32_t(60000000 / tune.tempo), tracks,
                     tune.length);
}

}  // namespace zb::music
