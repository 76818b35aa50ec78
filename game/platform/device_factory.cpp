/*
 * Picks the device from the options: the headless one is built here, with an unset clock start
 * read as 0, the window or page device by its own factory.
 */
#include "game/platform/device_factory.h"

#include "game/platform/headless_device.h"
#ifdef __EMSCRIPTEN__
#include "game/platform/web_device.h"
#else
#include "game/platform/sdl_device.h"
#endif

namespace zb {

std::unique_ptr<Device> make_device(const Options& options, Harness& harness, std::string& error) {
    if (options.headless)
        return std::make_unique<HeadlessDevice>(harness, options.clock_start.value_or(0));
#ifdef __EMSCRIPTEN__
    (void)error;
    return make_web_device(options, harness);
#else
    return make_sdl_device(options, harness, error);
#endif
}

}  // namespace zb
