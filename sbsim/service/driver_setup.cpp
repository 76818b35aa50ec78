/*
 * Builds a Driver from the start options: the FM engine is made first, then the MIDI engine, both
 * at the mixer's rate, and a failure in either ends the start with its reason in `error`. The
 * finished setup moves into the driver, which owns the engines from then on; the mixer gets plain
 * pointers to them, so it must not render once the driver is gone.
 */
#include "sbsim/service/driver_setup.h"

#include <sys/stat.h>

#include "sbsim/fm/fm_engine.h"
#include "sbsim/midi/midi_engine.h"

namespace sbsim::service {

namespace {

bool make_fm(const ServiceOptions& o, int rate, DriverSetup& setup, std::string& error) {
    setup.fm_buffer = !o.without_fm_buffer;
    // Leaving FM out returns before the emulator name is parsed, so an unknown name is not
    // reported together with `--without fm`.
    if (o.without_fm) return true;
    FmEmulator which{};
    if (!parse_fm_emulator(o.fm_emulator, which)) {
        error = "unknown FM emulator \"" + o.fm_emulator + "\" (nuked or fast)";
        return false;
    }
    setup.fm = make_fm_engine(rate, which);
    return true;
}

// A soundfont named on the command line must work; without one, a missing default soundfont
// leaves MIDI music uninstalled, says why in the status, and FM music still plays.
bool make_midi(const ServiceOptions& o, int rate, DriverSetup& setup, std::string& error) {
    setup.midi_buffer = !o.without_midi_buffer;
    if (o.without_midi) return true;
    const std::string soundfont = o.soundfont.empty() ? chosen_soundfont() : o.soundfont;
    std::string why;
    setup.midi = make_midi_engine(rate, soundfont, why);
    if (!setup.midi && !o.soundfont.empty()) {
        error = why;
        return false;
    }
    if (!setup.midi)
        setup.midi_off_reason = "MIDI is off: " + why +
                                " (install a General MIDI sound font, such as the "
                                "timgm6mb-soundfont package, or name one with --soundfont)";
    return true;
}

}  // namespace

std::string chosen_soundfont(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        // `stat` follows links; a folder or a missing path is passed over.
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return candidates.empty() ? std::string() : candidates.back();
}

std::unique_ptr<Driver> make_driver(const ServiceOptions& o, Mixer& mixer, std::string& error) {
    DriverSetup setup;
    if (!make_fm(o, mixer.rate(), setup, error) || !make_midi(o, mixer.rate(), setup, error))
        return nullptr;
    // The driver keeps references to the mixer's lock and, in its wake call, to the mixer: the
    // mixer must outlive it.
    auto driver =
        std::make_unique<Driver>(std::move(setup), mixer.lock(), [&mixer] { mixer.wake(); });
    // A kind that is not installed has a null engine and adds nothing.
    for (MusicEngine* e : {driver->fm_engine(), driver->midi_engine()}) {
        if (e != nullptr) mixer.add(e);
    }
    return driver;
}

}  // namespace sbsim::service
