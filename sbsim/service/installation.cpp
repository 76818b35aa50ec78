#include "sbsim/service/installation.h"

#include "sbsim/service/driver_setup.h"

namespace sbsim::service {

std::unique_ptr<Installation> Installation::make(const ServiceOptions& o, std::string& error) {
    std::unique_ptr<Installation> in(new Installation);
    in->output_ = make_output(o.output, error);
    if (!in->output_) return nullptr;
    in->mixer_ = std::make_unique<Mixer>(in->output_->rate());
    in->driver_ = make_driver(o, *in->mixer_, error);
    if (!in->driver_) return nullptr;
    return in;
}

Installation::~Installation() {
    // The output renders the driver's engines through the mixer: it stops first.
    if (output_) output_->stop();
}

}  // namespace sbsim::service
