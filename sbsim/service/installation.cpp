#include "sbsim/service/installation.h"

#ifdef SBSIM_HAVE_FM
#include "sbsim/fm/fm_engine.h"
#endif

namespace sbsim::service {

namespace {

// Null when the engine is left out by an option or not part of this build.
bool make_fm(const ServiceOptions& o, int rate, KindSetup& fm, std::string& error) {
    fm.buffer = !o.without_fm_buffer;
    if (o.without_fm) return true;
#ifdef SBSIM_HAVE_FM
    FmEmulator which{};
    if (!parse_fm_emulator(o.fm_emulator, which)) {
        error = "unknown FM emulator \"" + o.fm_emulator + "\" (nuked or fast)";
        return false;
    }
    fm.engine = make_fm_engine(rate, which);
#else
    (void)rate;
    (void)error;
#endif
    return true;
}

bool make_midi(const ServiceOptions& o, int rate, KindSetup& midi, std::string& error) {
    midi.buffer = !o.without_midi_buffer;
    (void)rate;
    (void)error;
    return true;
}

}  // namespace

std::unique_ptr<Installation> Installation::make(const ServiceOptions& o, std::string& error) {
    std::unique_ptr<Installation> in(new Installation);
    in->output_ = make_output(o.output, error);
    if (!in->output_) return nullptr;
    const int rate = in->output_->rate();
    in->mixer_ = std::make_unique<Mixer>(rate);
    DriverSetup setup;
    if (!make_fm(o, rate, setup.fm, error) || !make_midi(o, rate, setup.midi, error))
        return nullptr;
    in->driver_ = std::make_unique<Driver>(std::move(setup), in->mixer_->lock());
    for (MusicEngine* e : {in->driver_->fm_engine(), in->driver_->midi_engine()}) {
        if (e != nullptr) in->mixer_->add(e);
    }
    return in;
}

Installation::~Installation() {
    // The output renders the driver's engines through the mixer: it stops first.
    if (output_) output_->stop();
}

}  // namespace sbsim::service
