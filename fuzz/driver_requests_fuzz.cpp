// What a client sends the driver: requests decoded from their bytes and dispatched to the
// driver's function table, with the input's tail handed over as the file of every load, and
// the engines rendering after each request.
//
// Input: requests, each a length byte and that many payload bytes; a length byte of 0xFF or
// the end of the input ends them, and what follows the 0xFF is the handed file.
#include <mutex>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sbsim/fm/fm_engine.h"
#include "sbsim/midi/midi_engine.h"
#include "sbsim/protocol/functions.h"
#include "sbsim/protocol/wire.h"
#include "sbsim/service/driver.h"

namespace {

std::mutex engine_lock;

sbsim::service::Driver& driver() {
    static sbsim::service::Driver d = [] {
        sbsim::service::DriverSetup setup;
        setup.fm = sbsim::make_fm_engine(48000, sbsim::FmEmulator::fast);
        std::string error;
        setup.midi = sbsim::make_midi_engine(48000, sbsim::default_soundfont, error);
        return sbsim::service::Driver(std::move(setup), engine_lock);
    }();
    return d;
}

void render(sbsim::service::Driver& d) {
    static std::vector<float> sound(2 * 256);
    std::lock_guard<std::mutex> hold(engine_lock);
    for (sbsim::MusicEngine* e : {d.fm_engine(), d.midi_engine()})
        if (e != nullptr) e->render(sound.data(), 256);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace sbsim::protocol;
    static zbfuzz::MemoryFile file;
    sbsim::service::Driver& d = driver();
    std::vector<std::span<const uint8_t>> payloads;
    std::size_t at = 0;
    while (at < size && data[at] != 0xFF) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        payloads.emplace_back(data + at + 1, length);
        at += 1 + length;
    }
    const std::size_t tail = std::min(size, at + 1);
    file.hold(zbfuzz::text(data + tail, size - tail));
    for (const auto& payload : payloads) {
        const auto request = decode_request(payload);
        if (!request) continue;
        Answer answer;
        switch (request->kind) {
            case RequestKind::function:
                answer = d.function(*request, is_load(request->bx) ? dup(file.fd()) : -1);
                break;
            case RequestKind::entry:
                d.entry(*request);
                break;
            case RequestKind::own:
                if (request->own == OwnRequest::buffer_word)
                    answer.out.ax = d.buffer_word(request->buffer, request->offset);
                else if (request->own == OwnRequest::status)
                    answer.text = d.describe();
                break;
        }
        // What goes back must read back the same.
        const auto back = decode_answer(encode_answer(answer));
        if (!back || back->out.ax != answer.out.ax || back->text != answer.text) __builtin_trap();
        render(d);
    }
    // Nothing plays on into the next input.
    for (const auto kind : {fm_functions, midi_functions}) {
        Request stop;
        stop.bx = number(kind.stop);
        d.function(stop, -1);
    }
    return 0;
}
