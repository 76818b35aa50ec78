/*
 * Keeps one driver for the whole process and wraps it in plain C functions. Starting creates it;
 * commands, volume and status then go to it and answer through one shared string, while rendering
 * fills one shared sample buffer. Before a successful start, these calls return empty text, 0 or
 * null. Nothing here locks, so calls must not overlap.
 */
#include "web/audio/page_driver.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "music/file_loading.h"
#include "music/run_options.h"
#include "sbsim/midi/midi_engine.h"
#include "sbsim/protocol/functions.h"
#include "sbsim/service/in_process_driver.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// Callers in the page's script are invisible to the linker, which would otherwise drop these
// functions as unused.
#define ZB_PAGE_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define ZB_PAGE_EXPORT
#endif

namespace {

// Null before the first start and after a failed one.
std::unique_ptr<sbsim::service::InProcessDriver> driver;
std::string said;
std::vector<float> sound;

// Text stays empty when there is no driver or the call yields no answer.
const char* own_request(sbsim::protocol::OwnRequest what, uint16_t value = 0) {
    said.clear();
    if (!driver) return said.c_str();
    sbsim::protocol::Request r;
    r.kind = sbsim::protocol::RequestKind::own;
    r.own = what;
    r.offset = value;
    if (const auto answer = driver->call(r)) said = answer->text;
    return said.c_str();
}

}  // namespace

extern "C" {

ZB_PAGE_EXPORT int zb_page_driver_start(int rate, int with_midi) {
    // The old driver goes first, so two never exist together and a failed start leaves none.
    driver.reset();
    sbsim::service::ServiceOptions options;
    options.without_midi = with_midi == 0;
    std::string error;
    driver = sbsim::service::InProcessDriver::make(options, rate, error);
    if (!driver) std::fprintf(stderr, "sbsim: %s\n", error.c_str());
    return driver ? 1 : 0;
}

ZB_PAGE_EXPORT const char* zb_page_driver_music(const char* tail) {
    said.clear();
    if (!driver) return said.c_str();
    music::run_options(music::command_words(tail), *driver,
                       {.out = [](std::string_view text) { said += text; }, .can_wait = false});
    return said.c_str();
}

ZB_PAGE_EXPORT int zb_page_driver_wants_midi(const char* tail) {
    for (const std::string& word : music::command_words(tail)) {
        music::Option option{};
        if (!music::parse_option(word, option) || option.value.empty()) continue;
        const std::string keyword = option.row->keyword;
        std::string name = option.value;
        // Needs no driver. The kind is asked only once the file is found; whatever is not fm
        // counts as MIDI.
        if ((keyword == "PLAY" || keyword == "START") && music::find_music_file(name) &&
            music::music_file_kind(name) != music::MusicKind::fm)
            return 1;
    }
    return 0;
}

ZB_PAGE_EXPORT const char* zb_page_driver_soundfont(void) {
    return sbsim::default_soundfont;
}

ZB_PAGE_EXPORT int zb_page_driver_install_midi(void) {
    std::string error;
    if (driver && driver->install_midi(sbsim::default_soundfont, error)) return 1;
    std::fprintf(stderr, "sbsim: %s\n", driver ? error.c_str() : "not started");
    return 0;
}

ZB_PAGE_EXPORT int zb_page_driver_step_frames(void) {
    return driver ? static_cast<int>(driver->step_frames()) : 0;
}

ZB_PAGE_EXPORT const float* zb_page_driver_render(int steps) {
    if (!driver || steps <= 0) return nullptr;
    // Two floats a frame: 3 steps of 441 frames need 2646. Resizing may move the buffer,
    // invalidating earlier pointers.
    sound.resize(2 * driver->step_frames() * static_cast<std::size_t>(steps));
    driver->render_steps(sound.data(), static_cast<std::size_t>(steps));
    return sound.data();
}

ZB_PAGE_EXPORT const char* zb_page_driver_volume(int percent) {
    // Clamped before narrowing, since -5 would otherwise wrap to 65531.
    return own_request(sbsim::protocol::OwnRequest::volume,
                       static_cast<uint16_t>(percent < 0     ? 0
                                             : percent > 100 ? 100
                                                             : percent));
}

ZB_PAGE_EXPORT const char* zb_page_driver_status(void) {
    return own_request(sbsim::protocol::OwnRequest::status);
}

}  // extern "C"
