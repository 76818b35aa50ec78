#include "game/platform/web_device.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/platform/keyboard.h"
#include "game/platform/live_keys.h"
#include "game/platform/platform.h"
#include "game/platform/png_writer.h"
#include "game/platform/sdl_gamepads.h"
#include "game/platform/sdl_keys.h"
#include "game/platform/timing.h"
#include "game/platform/view_fit.h"
#include "game/platform/web_keys.h"

// The page's side of the seam (web/page/zabrik.js): Module.zabrik, filled before main().
// clock_ms: milliseconds since the page started, not counting the time it was hidden.
EM_JS(double, zb_web_clock_ms, (), { return Module.zabrik.clockMs(); });
EM_JS(double, zb_web_local_seconds, (), {
    const d = new Date();
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});
EM_JS(void, zb_web_learn_key, (const char* code, int scancode),
      { Module.zabrik.learnKey(UTF8ToString(code), scancode); });
// The next input event packed in a number (see InputKind), 0 when none waits.
EM_JS(int, zb_web_next_input, (), { return Module.zabrik.nextInput(); });
// Queues what the gamepads did since the last poll; once a wait, since it costs.
EM_JS(void, zb_web_poll_pads, (), { Module.zabrik.pollPads(); });
// Clock steps that began while the game was still busy with an earlier one, which it skips
// as the window does: a run that has any did not keep to real time.
EM_JS(void, zb_web_late, (double steps), { Module.zabrik.late(steps); });
// The main thread's work from one wake-up to the next sleep, for the page's figures.
EM_JS(void, zb_web_frame_work, (double ms), { Module.zabrik.frameWork(ms); });
EM_JS(int, zb_web_canvas_size, (), { return Module.zabrik.canvasSize(); });
EM_JS(int, zb_web_take_dirty, (), { return Module.zabrik.takeDirty() ? 1 : 0; });
EM_JS(void, zb_web_show,
      (const uint8_t* rgba, int width, int height, int graphics, int x, int y, int view_width,
       int view_height, int sharp_width, int sharp_height),
      {
          Module.zabrik.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                             graphics != 0, x, y, view_width, view_height, sharp_width,
                             sharp_height);
      });
EM_JS(void, zb_web_persist, (), { Module.zabrik.persist(); });
// The runtime's own exit status is lost once main() has slept: the page takes it from here.
EM_JS(void, zb_web_ended, (int status), { Module.zabrik.ended(status); });
// A message over the picture for `seconds`; with 0 it lasts until the next one of 0 ("" none).
EM_JS(void, zb_web_tell, (const char* message, double seconds),
      { Module.zabrik.tell(UTF8ToString(message), seconds); });
EM_JS(void, zb_web_set_title, (const char* title), { document.title = UTF8ToString(title); });
// While the program answers closes itself, leaving the page asks first (the browser's own
// question) and the program hears of it.
EM_JS(void, zb_web_guard_close, (int on), {
    Module.zbCloseGuard = Module.zbCloseGuard || function(event) {
        event.preventDefault();
        event.returnValue = "";
        Module.zbCloseAsked = true;
    };
    if (on)
        addEventListener("beforeunload", Module.zbCloseGuard);
    else
        removeEventListener("beforeunload", Module.zbCloseGuard);
});
EM_JS(int, zb_web_take_close, (), {
    const asked = Module.zbCloseAsked;
    Module.zbCloseAsked = false;
    return asked ? 1 : 0;
});

namespace zb {
namespace {

// Emscripten starts the page with a umask of 0777, under which a file the game makes for itself
// (zabrik.toml) has no permissions and cannot be read back; 022, as a login shell gives.
[[maybe_unused]] const int kPageUmask = (umask(022), 0);

// An input event from the page, as zb_web_next_input packs it: kind in bits 28-30, a pad in
// 24-27, a key or button or axis in 16-23, a value in 0-15.
enum InputKind { kNoInput = 0, kKey = 1, kPadButton = 2, kPadAxis = 3, kPadGone = 4, kFocus = 5 };
constexpr int kKeyDown = 1, kKeyShift = 2, kKeyCaps = 4;
constexpr int kPads = 16;
constexpr double kMessageSeconds = 4;

// The Gamepad API's standard layout, button by button, as SDL's game controller numbers them.
constexpr SDL_GameControllerButton kStandardButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_INVALID,  // the triggers
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_GUIDE,
};

uint32_t to_rgba(uint32_t levels) {  // as the bytes R, G, B, A in memory
    return 0xFF000000u | (uint32_t(level_to_8bit((levels >> 16) & 63)) << 16) |
           (uint32_t(level_to_8bit((levels >> 8) & 63)) << 8) | level_to_8bit(levels & 63);
}

class WebDevice : public Device {
  public:
    WebDevice(const Options& options, Harness& harness)
        : harness_(harness),
          aspect_(options.aspect),
          scaling_(options.scaling),
          pause_when_unfocused_(options.pause_when_unfocused),
          day_start_(options.clock_start ? *options.clock_start : zb_web_local_seconds()) {
        for (const WebKey& key : web_keys()) {
            zb_web_learn_key(key.code, key.scancode);
            key_map_[key.scancode] = make_code_of(key.scancode);
        }
        for (const HostKeyBinding& b : options.controls.keys)
            if (b.host > 0 && b.host < SDL_NUM_SCANCODES) key_map_[b.host] = b.key->make_code;
        Gamepads::Sink sink;
        sink.key = [this](uint8_t make_code, bool down) {
            const KeyInfo* info = key_with_code(make_code);
            if (!down || !paused()) keys_.key_event(make_code, down, info ? info->plain : 0);
        };
        sink.pause = [this] { set_paused(!key_paused_, focus_paused_); };
        sink.in_play = [this] {
            return platform_ && (platform_->phase() == "play" || platform_->phase() == "hop");
        };
        sink.tell = [](const std::string& question) { zb_web_tell(question.c_str(), 3); };
        gamepads_ = std::make_unique<Gamepads>(options.controls, std::move(sink));
        rgba_.resize(std::size_t(kTextColumns) * 8 * kScreenHeight);
        text_pixels_.resize(rgba_.size());
    }

    double day_start() const override { return day_start_; }
    int64_t clock_step() override { return served_step_; }
    void attach(Platform& platform) override {
        platform_ = &platform;
        start_ms_ = zb_web_clock_ms();
        harness_.begin(platform);
    }
    void wait(Platform& platform, WaitKind kind) override;
    void poll_input(Platform& platform) override;
    void tell_player(const std::string& message) override {
        zb_web_tell(message.c_str(), kMessageSeconds);
    }
    bool shows_trace() const override { return true; }
    void set_title(const std::string& title) override { zb_web_set_title(title.c_str()); }
    void take_close_requests(bool taken) override { zb_web_guard_close(taken ? 1 : 0); }
    void finish(const Platform& platform, int exit_status) override {
        set_paused(false, false);
        dirty_ = true;
        present(platform);
        zb_web_ended(exit_status);
    }

  private:
    // The game's milliseconds: the page's clock less the time the game was paused.
    double game_ms() const {
        return zb_web_clock_ms() - held_ms_ -
               (held_since_ >= 0 ? zb_web_clock_ms() - held_since_ : 0);
    }
    int64_t real_step() const { return seconds_to_step((game_ms() - start_ms_) / 1000.0); }
    bool paused() const { return key_paused_ || focus_paused_; }
    void set_paused(bool by_key, bool by_focus);
    void take_input();
    void on_key(int scancode, int flags);
    void on_pad(int pad, int kind, int which, int value);
    void catch_up(Platform& platform);
    void present(const Platform& platform);

    Harness& harness_;
    const Platform* platform_ = nullptr;
    bool aspect_;
    Scaling scaling_;
    bool pause_when_unfocused_;
    double day_start_;
    double start_ms_ = 0;
    double held_ms_ = 0, held_since_ = -1;  // paused time, and since when it is paused
    bool key_paused_ = false, focus_paused_ = false;
    double woke_ms_ = -1;  // when the last sleep ended
    int64_t served_step_ = 0;
    bool waited_ = false;
    bool dirty_ = true;
    uint64_t shown_version_ = ~uint64_t(0);
    bool shown_text_mode_ = false;
    LiveKeys keys_;
    std::array<uint8_t, SDL_NUM_SCANCODES> key_map_{};  // host key to make code, 0 none
    std::unique_ptr<Gamepads> gamepads_;
    std::array<bool, kPads> pads_{};  // the gamepads Gamepads knows of
    std::vector<uint32_t> rgba_;
    std::vector<uint8_t> text_pixels_;
};

void WebDevice::set_paused(bool by_key, bool by_focus) {
    const bool was = paused();
    key_paused_ = by_key;
    focus_paused_ = by_focus;
    if (paused() && !was) held_since_ = zb_web_clock_ms();
    if (!paused() && was) {
        held_ms_ += zb_web_clock_ms() - held_since_;
        held_since_ = -1;
    }
    if (paused() != was)
        zb_web_tell(!paused()     ? ""
                    : key_paused_ ? "Paused: Pause (or a pad's Start) goes on"
                                  : "Paused",
                    0);
}

// Alt+Enter, F12 and the browser's own keys stay in the page; these are the game's.
void WebDevice::on_key(int scancode, int flags) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return;
    const bool down = flags & kKeyDown;
    // Alt goes with Enter: on its own it would take the port from a key held in play.
    if (scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT) return;
    if (scancode == SDL_SCANCODE_PAUSE) {
        if (down) set_paused(!key_paused_, focus_paused_);
        return;
    }
    const uint8_t make = key_map_[std::size_t(scancode)];
    if (make == 0 || (down && paused())) return;  // a paused game takes no keys, lets go of all
    char character = 0;
    if (const KeyInfo* info = key_with_code(make)) {
        const bool letter = info->plain >= 'a' && info->plain <= 'z';
        bool shift = flags & kKeyShift;
        if (letter && (flags & kKeyCaps)) shift = !shift;
        character = shift ? info->shifted : info->plain;
    }
    keys_.key_event(make, down, character);
}

// The Gamepad API's changes as SDL's controller events, for the one gamepad logic.
void WebDevice::on_pad(int index, int kind, int which, int value) {
    SDL_Event event{};
    if (kind == kPadGone) {
        if (!pads_[std::size_t(index)]) return;
        pads_[std::size_t(index)] = false;
        event.type = SDL_CONTROLLERDEVICEREMOVED;
        event.cdevice.which = index;
        gamepads_->handle(event);
        return;
    }
    if (!pads_[std::size_t(index)]) {
        pads_[std::size_t(index)] = true;
        event.type = SDL_CONTROLLERDEVICEADDED;
        event.cdevice.which = index;
        gamepads_->handle(event);
    }
    if (kind == kPadButton && which < int(std::size(kStandardButtons)) &&
        kStandardButtons[which] != SDL_CONTROLLER_BUTTON_INVALID) {
        event.type = value ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.which = index;
        event.cbutton.button = uint8_t(kStandardButtons[which]);
        gamepads_->handle(event);
    } else if (kind == kPadAxis && (which == 0 || which == 1)) {
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.which = index;
        event.caxis.axis =
            uint8_t(which == 0 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY);
        event.caxis.value = int16_t(uint16_t(value));
        gamepads_->handle(event);
    }
}

void WebDevice::take_input() {
    while (const int input = zb_web_next_input()) {
        const int kind = (input >> 28) & 7, pad = (input >> 24) & (kPads - 1);
        const int which = (input >> 16) & 0xFF, value = input & 0xFFFF;
        if (kind == kKey) {
            on_key(which, value);
        } else if (kind == kFocus) {  // the page lets go of the keys itself
            gamepads_->set_active(value != 0);
            if (value == 0 && pause_when_unfocused_) set_paused(key_paused_, true);
            if (value != 0) set_paused(key_paused_, false);
        } else {
            on_pad(pad, kind, which, value);
        }
    }
    gamepads_->settle();
}

void WebDevice::catch_up(Platform& platform) {
    const int64_t now = real_step();
    if (now > served_step_ + 1) zb_web_late(double(now - served_step_ - 1));
    keys_.catch_up(platform, harness_, now, served_step_);
}

void WebDevice::present(const Platform& platform) {
    if (zb_web_take_dirty()) dirty_ = true;
    const bool text_mode = platform.in_text_mode();
    if (!dirty_ && platform.picture_version() == shown_version_ && text_mode == shown_text_mode_)
        return;
    int width = kScreenWidth;
    if (text_mode) {
        width = kTextColumns * 8;
        platform.render_text_screen(text_pixels_);
        const uint32_t* palette = Platform::text_palette();
        for (std::size_t i = 0; i < text_pixels_.size(); ++i)
            rgba_[i] = to_rgba(palette[text_pixels_[i]]);
    } else {
        uint32_t colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = to_rgba(platform.palette_entry(i));
        const uint8_t* screen = platform.screen();
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) rgba_[i] = colours[screen[i]];
    }
    const int size = zb_web_canvas_size();
    const ViewRect view = fit_view(size >> 16, size & 0xFFFF, aspect_, scaling_);
    const bool sharp = scaling_ == Scaling::Sharp;
    zb_web_show(reinterpret_cast<const uint8_t*>(rgba_.data()), width, kScreenHeight, !text_mode,
                view.x, view.y, view.width, view.height,
                sharp ? std::max(1, view.width / width) * width : 0,
                sharp ? std::max(1, view.height / kScreenHeight) * kScreenHeight : 0);
    shown_version_ = platform.picture_version();
    shown_text_mode_ = text_mode;
    dirty_ = false;
}

void WebDevice::poll_input(Platform& platform) {
    take_input();
    if (zb_web_take_close()) platform.deliver_close_request();
    if (real_step() > served_step_) catch_up(platform);
}

void WebDevice::wait(Platform& platform, WaitKind) {
    if (!waited_) {
        waited_ = true;
        harness_.before_first_wait(platform);
        zb_web_persist();  // the settings a first start made
    }
    const double deadline = start_ms_ + steps_to_seconds(served_step_ + 1) * 1000.0;
    for (;;) {
        present(platform);
        zb_web_poll_pads();
        take_input();
        if (zb_web_take_close()) platform.deliver_close_request();
        if (paused()) {  // the clock stands: wake for input
            emscripten_sleep(100);
            continue;
        }
        const double left = deadline - game_ms();
        if (left <= 0) break;
        if (woke_ms_ >= 0) zb_web_frame_work(zb_web_clock_ms() - woke_ms_);
        // Round up, so the wake-up falls after the step has begun, not just before it.
        emscripten_sleep(unsigned(std::ceil(left)));
        woke_ms_ = zb_web_clock_ms();
    }
    catch_up(platform);
}

}  // namespace

std::unique_ptr<Device> make_web_device(const Options& options, Harness& harness) {
    return std::make_unique<WebDevice>(options, harness);
}

}  // namespace zb
