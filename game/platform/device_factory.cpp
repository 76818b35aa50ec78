/*
 * Chooses the device from the headless option alone; without a given clock start, a headless run's
 * day begins at midnight, 0 seconds.
 */
#include "game/platform/device_factory.h"

#include "game/platform/headless_device.h"
#include "game/platform/sdl_device.h"

namespace zb {

std::unique_ptr<Device> make_device(const Options& options, Harness& harness, std::string& error) {
    if (options.headless)
        return std::make_unique<HeadlessDevice>(harness, options.clock_start.value_or(0));
    return make_sdl_device(options, harness, error);
}

}  // namespace zb
