// Every song of the openttd-openmsx package and the game's tune (FM and MIDI) through the
// driver's engines at the output rate: peak, samples that would clip before the limiter, RMS
// and the energy below 10 Hz. Fails when a song's peak passes full scale by a decibel or more
// (what the limiter takes unheard), it carries sub-audio energy within 30 dB of its total, or
// the tune's two versions differ by more than half a decibel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sbsim/fm/fm_engine.h"
#include "sbsim/midi/midi_engine.h"
#include "sbsim/protocol/functions.h"
#include "tests/sbsim_fm/audio_probe.h"

namespace {

constexpr int kRate = 48000;
constexpr const char* kFolder = "/usr/share/games/openttd/baseset/openmsx";

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

double db(double x) {
    return x > 0 ? 20 * std::log10(x) : -300;
}

bool report(const std::string& name, const probe::SongLevels& l) {
    std::printf(
        "%-32s %6.1f s  peak %6.2f dBFS  clipped %5zu  rms %6.2f dBFS  below 10 Hz %6.1f dB\n",
        name.c_str(), l.seconds, db(l.peak), l.clipped, db(l.rms), l.below_10hz_db);
    return db(l.peak) < 1 && l.below_10hz_db <= -30;
}

}  // namespace

// Song file names as arguments measure only those.
int main(int argc, char** argv) {
    const std::vector<std::string> only(argv + 1, argv + argc);
    bool ok = true;
    std::string error;
    std::vector<std::filesystem::path> songs;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        const bool chosen = only.empty() || std::find(only.begin(), only.end(),
                                                      entry.path().filename()) != only.end();
        if (entry.path().extension() == ".mid" && chosen) songs.push_back(entry.path());
    }
    std::sort(songs.begin(), songs.end());
    songs.push_back(ZB_TUNE_MID);
    double worst_peak = 0, tune_midi_rms = 0;
    for (const auto& song : songs) {
        auto engine = sbsim::make_midi_engine(kRate, sbsim::default_soundfont, error);
        if (!engine || !engine->load(read_file(song))) {
            std::printf("%s: cannot play (%s)\n", song.c_str(), error.c_str());
            return 1;
        }
        engine->play();
        const auto l = probe::song_levels(*engine, kRate);
        ok = report(song.filename().string(), l) && ok;
        worst_peak = std::max(worst_peak, l.peak);
        if (song == ZB_TUNE_MID) tune_midi_rms = l.rms;
    }
    auto fm = sbsim::make_fm_engine(kRate);
    if (!fm->load(read_file(ZB_TUNE_CMF))) return 1;
    fm->play();
    fm->set_clock_divisor(sbsim::protocol::timer_clock_hz / 105);  // the game's 110 per cent
    const auto l = probe::song_levels(*fm, kRate);
    ok = report("zabrik.cmf (FM)", l) && ok;
    const double apart = db(l.rms) - db(tune_midi_rms);
    std::printf("MIDI songs' worst peak %.2f dBFS; the tune on FM is %+.2f dB against MIDI\n",
                db(worst_peak), apart);
    return ok && std::fabs(apart) <= 0.5 ? 0 : 1;
}
