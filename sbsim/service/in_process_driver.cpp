/*
 * Runs the service inside the calling process: `make` builds log, driver and dispatch in turn
 * around one mixer, `call` passes requests to the dispatch, and `render_steps` pulls the engines'
 * sound out of the mixer.
 */
#include "sbsim/service/in_process_driver.h"

#include <fcntl.h>

#include "sbsim/audio/paced_output.h"
#include "sbsim/midi/midi_engine.h"
#include "sbsim/service/driver_setup.h"

namespace sbsim::service {

std::unique_ptr<InProcessDriver> InProcessDriver::make(const ServiceOptions& o, int rate,
                                                       std::string& error) {
    std::unique_ptr<InProcessDriver> d(new InProcessDriver(rate));
    if (!o.log_file.empty() && !d->log_.open(o.log_file)) {
        error = "cannot write " + o.log_file;
        return nullptr;
    }
    d->driver_ = make_driver(o, d->mixer_, error);
    if (!d->driver_) return nullptr;
    // Made after the driver, mixer and log it refers to; `connect` and `call` use it unchecked, so
    // `make` returns no object without it.
    d->dispatch_.emplace(*d->driver_, d->mixer_, d->log_);
    if (o.volume) d->mixer_.set_volume(*o.volume);
    return d;
}

std::optional<protocol::Answer> InProcessDriver::call(const protocol::Request& request, int file) {
    if (dispatch_->removed()) return std::nullopt;
    // The driver closes what it is handed; over the socket that is a copy too.
    const int handed = file >= 0 ? fcntl(file, F_DUPFD_CLOEXEC, 0) : -1;
    // Where duplicating fails, `handed` is -1 and the request is served as one without a file.
    return dispatch_->serve(request, handed);
}

bool InProcessDriver::install_midi(const std::string& soundfont, std::string& error) {
    std::unique_ptr<MidiEngine> engine = make_midi_engine(mixer_.rate(), soundfont, error);
    if (!engine) return false;
    // Taken before the move, which leaves `engine` empty.
    MidiEngine* playing = engine.get();
    if (!driver_->install_midi(std::move(engine))) {
        error = "MIDI music is installed already";
        return false;
    }
    // The audio output renders under this lock, so the new engine joins between two renders.
    std::lock_guard<std::mutex> hold(mixer_.lock());
    mixer_.add(playing);
    return true;
}

std::size_t InProcessDriver::step_frames() const {
    return static_cast<std::size_t>(mixer_.rate() / paced_steps_per_second);
}

void InProcessDriver::render_steps(float* stereo, std::size_t steps) {
    const std::size_t step = step_frames();
    // A frame is two floats: at 44100 frames per second a 10 ms step is 441 frames, so step 1
    // starts at float 882.
    for (std::size_t i = 0; i < steps; ++i) mixer_.render(stereo + 2 * step * i, step);
}

}  // namespace sbsim::service
