#include "game/platform/sdl_device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "game/platform/failure.h"
#include "game/platform/keyboard.h"
#include "game/platform/live_keys.h"
#include "game/platform/platform.h"
#include "game/platform/png_writer.h"
#include "game/platform/screenshot_folder.h"
#include "game/platform/sdl_gamepads.h"
#include "game/platform/sdl_keys.h"
#include "game/platform/sdl_mouse.h"
#include "game/platform/sdl_overlay.h"
#include "game/platform/sdl_picture.h"
#include "game/platform/timing.h"
#include "game/platform/view_fit.h"

namespace zb {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMessageSeconds = 6;
constexpr int kStepMs = int(steps_to_seconds(1) * 1000);
// The pointer hides over the picture once it has been still this long.
constexpr auto kPointerIdle = std::chrono::seconds(1);

double local_time_of_day() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

uint32_t to_argb(uint32_t levels) {
    return 0xFF000000u | (uint32_t(level_to_8bit(levels & 63)) << 16) |
           (uint32_t(level_to_8bit((levels >> 8) & 63)) << 8) | level_to_8bit((levels >> 16) & 63);
}

class SdlDevice : public Device {
  public:
    SdlDevice(const Options& options, Harness& harness)
        : harness_(harness),
          title_(options.window_title),
          aspect_(options.aspect),
          scaling_(options.scaling),
          pause_when_unfocused_(options.pause_when_unfocused),
          hide_idle_pointer_(options.hide_idle_pointer),
          day_start_(options.clock_start ? *options.clock_start : local_time_of_day()) {
        for (int s = 0; s < SDL_NUM_SCANCODES; ++s) key_map_[s] = make_code_of(SDL_Scancode(s));
        for (const HostKeyBinding& b : options.controls.keys)
            if (b.host > 0 && b.host < SDL_NUM_SCANCODES) key_map_[b.host] = b.key->make_code;
        levels_.fill(~0u);  // none yet
    }
    ~SdlDevice() override;

    bool open(const Options& options, std::string& error);

    double day_start() const override { return day_start_; }
    // The game sees the clock move at its waits and key polls, as the keys do.
    int64_t clock_step() override { return served_step_; }
    void attach(Platform& platform) override {
        start_ = Clock::now();
        platform_ = &platform;
        harness_.begin(platform);
    }
    void wait(Platform& platform, WaitKind kind) override;
    void poll_input(Platform& platform) override;
    WindowChanges window_changes() const override;
    void tell_player(const std::string& message) override;
    void set_title(const std::string& title) override;
    void warn(const std::string& message);  // on standard error and in the window

  private:
    void handle(Platform& platform, const SDL_Event& event);
    // `first`, if any, and all that SDL has queued since, as one batch.
    void take_events(Platform& platform, const SDL_Event* first);
    void on_key(Platform& platform, const SDL_KeyboardEvent& key);
    // A press or release of a PC key from any source: the game sees the key go down with the
    // first source that holds it and up with the last.
    void set_fullscreen(bool on);  // Alt+Enter
    bool fullscreen() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP; }
    // The clock runs in real time, less the time it was held.
    Clock::duration clock_time() const {
        return (held_since_ ? *held_since_ : Clock::now()) - start_ - held_;
    }
    int64_t real_step() const {
        return seconds_to_step(std::chrono::duration<double>(clock_time()).count());
    }
    // Stops the game's clock until release_clock(), for time that is not the game's.
    void hold_clock() {
        if (!held_since_) held_since_ = Clock::now();
    }
    void release_clock() {
        if (held_since_) held_ += Clock::now() - *held_since_;
        held_since_.reset();
    }
    void catch_up(Platform& platform);  // serves every clock step that has begun
    void present(const Platform& platform);
    void save_screenshot(const Platform& platform);
    // Paused by the player (Pause, a pad's Start) or by the window losing the focus: the
    // game's clock stands and its keys wait, the picture says so.
    bool paused() const { return key_paused_ || focus_paused_; }
    void set_paused(bool by_key, bool by_focus);
    void on_window_event(Platform& platform, const SDL_WindowEvent& event);
    void show_pointer(bool shown);
    void update_pointer();  // hidden in fullscreen and over a still picture
    // A message in the title for two seconds; then the title is the game's name again.
    void show_in_title(const std::string& message);
    void restore_title();

    Harness& harness_;
    std::string title_;
    bool aspect_;
    Scaling scaling_;
    bool pause_when_unfocused_, hide_idle_pointer_;
    bool key_paused_ = false, focus_paused_ = false;
    bool pointer_shown_ = true;
    bool alt_waiting_ = false;  // Alt is down and has not reached the game yet
    Clock::time_point pointer_moved_ = Clock::now();
    const Platform* platform_ = nullptr;  // for the pad's bindings, which follow the phase
    double day_start_;
    Clock::time_point start_ = Clock::now();
    Clock::duration held_{};
    std::optional<Clock::time_point> held_since_;
    int64_t served_step_ = 0;
    bool waited_ = false;
    bool quit_ = false;
    bool dirty_ = true;                   // the window needs the picture again (resize, expose)
    SDL_Rect windowed_{};                 // the place and size to come back to from fullscreen
    int frame_top_ = 0, frame_left_ = 0;  // the window manager's frame around it then
    uint64_t shown_version_ = ~uint64_t(0);
    bool shown_text_mode_ = false;
    LiveKeys keys_;
    std::array<uint8_t, SDL_NUM_SCANCODES> key_map_{};  // host key to make code, 0 none
    std::unique_ptr<Gamepads> gamepads_;
    std::optional<Clock::time_point> title_until_;
    bool started_fullscreen_ = false;
    int started_width_ = 0, started_height_ = 0;
    int started_x_ = 0, started_y_ = 0;
    std::unique_ptr<Overlay> overlay_;

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowPicture> picture_;
    std::vector<uint32_t> argb_;  // 320 x 200, or 640 x 200 for the 80 x 25 text screen
    std::array<uint8_t, kScreenWidth * kScreenHeight> shown_screen_{};
    std::array<uint32_t, 256> colours_{};
    std::array<uint32_t, 256> levels_{};        // the game's colours that colours_ holds
    using ColourSet = std::array<uint64_t, 4>;  // a bit for each palette index
    std::array<ColourSet, kScreenHeight> row_colours_{};
    std::vector<RowSpan> changed_rows_ = std::vector<RowSpan>(kScreenHeight);
    std::vector<uint8_t> text_pixels_;
};

SdlDevice::~SdlDevice() {
    gamepads_.reset();
    picture_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlDevice::open(const Options& options, std::string& error) {
    // A 320 x 200 picture needs no GPU: drawn into a shared-memory window it keeps the run
    // small (no GL driver loaded), works on any display, and only the rows that changed
    // travel. The environment may still ask for another (SDL_FRAMEBUFFER_ACCELERATION).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The close button is the window's event, so that a program may answer it; SDL_QUIT is
    // then only the end of the process (SIGTERM, SIGINT).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // With no display SDL falls back to a driver that shows nothing: the game would wait
    // unseen for keys no one can press. Only an explicit SDL_VIDEODRIVER may choose one.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        error = "cannot open a window: no display";
        return false;
    }
    const int displays = SDL_GetNumVideoDisplays();
    const int display = options.display < displays ? options.display : 0;
    SDL_Rect room{0, 0, 1 << 15, 1 << 15};
    SDL_GetDisplayUsableBounds(display, &room);
    const ViewRect wanted = options.width > 0 && options.height > 0
                                ? ViewRect{0, 0, options.width, options.height}
                                : window_for_scale(options.scale, options.aspect);
    const ViewRect size = window_that_fits(wanted, room.w, room.h, aspect_);
    started_width_ = size.width;
    started_height_ = size.height;
    started_fullscreen_ = options.fullscreen;
    windowed_ = {int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                 int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), size.width, size.height};
    // A remembered place counts only where its corner is still on one of the displays.
    if (options.position) {
        const SDL_Point corner{options.position->first, options.position->second};
        for (int d = 0; d < displays; ++d) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
                windowed_.x = corner.x;
                windowed_.y = corner.y;
            }
        }
    }
    window_ = SDL_CreateWindow(title_.c_str(), windowed_.x, windowed_.y, size.width, size.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_ || !SDL_GetWindowSurface(window_)) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    picture_ = std::make_unique<WindowPicture>(window_, aspect_, scaling_);
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
    overlay_ = std::make_unique<Overlay>();
    if (options.display >= displays && !options.display_source.empty())
        warn("zabrik: " + options.display_source + ": display " + std::to_string(options.display) +
             " is not there (" + std::to_string(displays) +
             (displays == 1 ? " display" : " displays") + "); using display 0");
    SDL_GetWindowPosition(window_, &started_x_, &started_y_);
    if (options.fullscreen) set_fullscreen(true);
    Gamepads::Sink sink;
    sink.key = [this](uint8_t make_code, bool down) {
        const KeyInfo* info = key_with_code(make_code);
        if (!down || !paused()) keys_.key_event(make_code, down, info ? info->plain : 0);
    };
    sink.pause = [this] { set_paused(!key_paused_, focus_paused_); };
    sink.in_play = [this] {
        return platform_ && (platform_->phase() == "play" || platform_->phase() == "hop");
    };
    sink.tell = [this](const std::string& question) {
        overlay_->add(question, 3);
        dirty_ = true;
    };
    // With a pad attached SDL's wait would wake every millisecond to read it: the pads are read
    // at each look at the queue instead (take_events).
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    gamepads_ = std::make_unique<Gamepads>(options.controls, std::move(sink));
    SDL_StopTextInput();
    argb_.resize(std::size_t(kTextColumns) * 8 * kScreenHeight);
    text_pixels_.resize(argb_.size());
    return true;
}

// Only the part of each row that changed is shown again: a frame of play moves a figure, not
// the whole picture.
void SdlDevice::present(const Platform& platform) {
    const bool text_mode = platform.in_text_mode();
    if (overlay_->update(Clock::now())) dirty_ = true;
    if (!dirty_ && platform.picture_version() == shown_version_ && text_mode == shown_text_mode_)
        return;
    // Everything again after an expose, a new size, a change of mode or of the messages.
    const bool whole = dirty_ || text_mode != shown_text_mode_;
    int width = kScreenWidth;
    if (text_mode) {
        width = kTextColumns * 8;
        platform.render_text_screen(text_pixels_);
        const uint32_t* palette = Platform::text_palette();
        for (std::size_t i = 0; i < text_pixels_.size(); ++i)
            argb_[i] = to_argb(palette[text_pixels_[i]]);
        changed_rows_.assign(kScreenHeight, RowSpan{0, width});
    } else {
        // A colour that changed changes the rows that show it (play fades one every frame):
        // each row keeps the set of colours it shows.
        ColourSet recoloured{};
        bool any_recoloured = false;
        for (int i = 0; i < 256; ++i) {
            const uint32_t levels = platform.palette_entry(i);
            if (levels == levels_[std::size_t(i)]) continue;
            levels_[std::size_t(i)] = levels;
            const uint32_t colour = to_argb(levels);
            if (colour == colours_[std::size_t(i)]) continue;
            colours_[std::size_t(i)] = colour;
            recoloured[std::size_t(i) / 64] |= uint64_t(1) << (i % 64);
            any_recoloured = true;
        }
        const uint8_t* screen = platform.screen();
        for (int row = 0; row < kScreenHeight; ++row) {
            const std::size_t at = std::size_t(row) * kScreenWidth;
            ColourSet& shows = row_colours_[std::size_t(row)];
            bool changed = whole || std::memcmp(&shown_screen_[at], screen + at, kScreenWidth);
            for (std::size_t k = 0; !changed && any_recoloured && k < shows.size(); ++k)
                changed = shows[k] & recoloured[k];
            RowSpan& span = changed_rows_[std::size_t(row)];
            span = {kScreenWidth, 0};
            if (!changed) continue;
            std::memcpy(&shown_screen_[at], screen + at, kScreenWidth);
            shows = {};
            for (int x = 0; x < kScreenWidth; ++x) {
                const uint8_t index = screen[at + std::size_t(x)];
                shows[index / 64] |= uint64_t(1) << (index % 64);
                const uint32_t colour = colours_[index];
                if (colour == argb_[at + std::size_t(x)]) continue;
                argb_[at + std::size_t(x)] = colour;
                span = {std::min(span.from, x), x + 1};
            }
        }
    }
    if (!picture_->show(argb_, width, changed_rows_, *overlay_, whole)) return;
    shown_version_ = platform.picture_version();
    shown_text_mode_ = text_mode;
    dirty_ = false;
}

void SdlDevice::show_in_title(const std::string& message) {
    SDL_SetWindowTitle(window_, (title_ + " - " + message).c_str());
    title_until_ = Clock::now() + std::chrono::seconds(2);
}

void SdlDevice::set_title(const std::string& title) {
    title_ = title;
    if (!title_until_) SDL_SetWindowTitle(window_, title_.c_str());  // else after the message
}

void SdlDevice::restore_title() {
    if (!title_until_ || Clock::now() < *title_until_) return;
    SDL_SetWindowTitle(window_, title_.c_str());
    title_until_.reset();
}

void SdlDevice::save_screenshot(const Platform& platform) {
    std::string error;
    const std::string folder = screenshot_folder(error);
    if (folder.empty()) {
        warn("zabrik: " + error);
        return;
    }
    const std::string path = new_screenshot_path(folder, std::time(nullptr));
    if (write_screenshot(platform, path, 1, &error)) {
        const std::string message = "Screenshot saved: " + path;
        std::cout << message << std::endl;
        show_in_title(message);
        overlay_->add(message, kMessageSeconds);
    } else {
        warn("zabrik: " + error);
    }
}

void SdlDevice::on_key(Platform& platform, const SDL_KeyboardEvent& key) {
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Scancode code = key.keysym.scancode;
    if (down && key.repeat) return;  // the keyboard model repeats by the game's clock
    // Alt waits for the key it comes with: Alt+Enter is the window's, and an Alt alone would
    // take the port from a key held in play. With another key (Alt+Up in the editor) it goes
    // down just before that key.
    if (code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT) {
        if (down || alt_waiting_) {
            alt_waiting_ = down;
            return;
        }
    }
    if (code == SDL_SCANCODE_PAUSE) {
        if (down) set_paused(!key_paused_, focus_paused_);
        return;
    }
    if (code == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT)) {
        // Without a window manager SDL waits for one in vain: that time, and the first
        // picture at the new size, are not the game's, or a recording would not replay.
        if (down) {
            hold_clock();
            set_fullscreen(!fullscreen());
            present(platform);
            release_clock();
        }
        return;
    }
    if (code == SDL_SCANCODE_F12) {
        if (down) save_screenshot(platform);
        return;
    }
    const uint8_t make = key_map_[code];
    if (make == 0 || (down && paused())) return;  // a paused game takes no keys, lets go of all
    if (down && alt_waiting_) {
        alt_waiting_ = false;
        keys_.key_event(key_map_[SDL_SCANCODE_LALT], true, 0);
    }
    char character = 0;
    if (const KeyInfo* info = key_with_code(make)) {
        const bool letter = info->plain >= 'a' && info->plain <= 'z';
        bool shift = key.keysym.mod & KMOD_SHIFT;
        if (letter && (key.keysym.mod & KMOD_CAPS)) shift = !shift;
        character = shift ? info->shifted : info->plain;
    }
    keys_.key_event(make, down, character);
}

WindowChanges SdlDevice::window_changes() const {
    WindowChanges changes;
    changes.fullscreen = fullscreen();
    changes.fullscreen_changed = changes.fullscreen != started_fullscreen_;
    changes.width = windowed_.w;
    changes.height = windowed_.h;
    changes.x = windowed_.x - frame_left_;
    changes.y = windowed_.y - frame_top_;
    if (!changes.fullscreen) {
        SDL_GetWindowSize(window_, &changes.width, &changes.height);
        // The frame's corner, where the next start asks for it, so that it does not creep.
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
        SDL_GetWindowPosition(window_, &changes.x, &changes.y);
        changes.position_changed = changes.x != started_x_ || changes.y != started_y_;
        changes.x -= left;
        changes.y -= top;
    } else {
        changes.position_changed = windowed_.x != started_x_ || windowed_.y != started_y_;
    }
    changes.size_changed = changes.width != started_width_ || changes.height != started_height_;
    return changes;
}

void SdlDevice::tell_player(const std::string& message) {
    overlay_->add(message, kMessageSeconds);
    dirty_ = true;
}

void SdlDevice::warn(const std::string& message) {
    std::cerr << message << '\n';
    tell_player(message);
}

void SdlDevice::set_paused(bool by_key, bool by_focus) {
    const bool was = paused();
    key_paused_ = by_key;
    focus_paused_ = by_focus;
    if (paused() && !was) hold_clock();
    if (!paused() && was) release_clock();
    overlay_->set_lasting(!paused()     ? ""
                          : key_paused_ ? "Paused: Pause (or a pad's Start) goes on"
                                        : "Paused");
    dirty_ = true;
}

void SdlDevice::on_window_event(Platform& platform, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (!platform.deliver_close_request()) quit_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            dirty_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // SDL lets go of the keys itself; a pad is let go of here.
            gamepads_->set_active(false);
            if (pause_when_unfocused_) set_paused(key_paused_, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            gamepads_->set_active(true);
            set_paused(key_paused_, false);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            show_pointer(true);
            break;
        default:
            break;
    }
}

void SdlDevice::show_pointer(bool shown) {
    if (shown == pointer_shown_) return;
    pointer_shown_ = shown;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDevice::update_pointer() {
    if (!hide_idle_pointer_ || !pointer_shown_) return;
    if (fullscreen() ||
        (SDL_GetMouseFocus() == window_ && Clock::now() - pointer_moved_ >= kPointerIdle))
        show_pointer(false);
}

void SdlDevice::set_fullscreen(bool on) {
    if (on == fullscreen()) return;
    if (on) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        if (SDL_GetWindowBordersSize(window_, &frame_top_, &frame_left_, nullptr, nullptr) != 0)
            frame_top_ = frame_left_ = 0;
        // Without a window manager no one acts on the request for fullscreen, and SDL would
        // draw for the whole screen into the small window: the window covers the display
        // itself first. A window manager then makes it fullscreen properly.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) == 0) {
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        // The frame comes back later than the window: SDL, which counts from the frame's
        // corner, does not know it yet.
        SDL_SetWindowPosition(window_, windowed_.x - frame_left_, windowed_.y - frame_top_);
        pointer_moved_ = Clock::now();
        show_pointer(true);
    }
    dirty_ = true;
}

void SdlDevice::handle(Platform& platform, const SDL_Event& event) {
    if (gamepads_ && gamepads_->handle(event)) return;
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            on_key(platform, event.key);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            if (event.type == SDL_MOUSEMOTION) {
                pointer_moved_ = Clock::now();
                if (!fullscreen()) show_pointer(true);
            }
            if (auto mouse = picture_mouse_event(window_, aspect_, scaling_, event))
                platform.deliver_mouse(*mouse);
            break;
        case SDL_WINDOWEVENT:
            on_window_event(platform, event.window);
            break;
        default:
            break;
    }
}

void SdlDevice::catch_up(Platform& platform) {
    keys_.catch_up(platform, harness_, real_step(), served_step_);
}

void SdlDevice::take_events(Platform& platform, const SDL_Event* first) {
    if (first) handle(platform, *first);
    gamepads_->update();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(platform, event);
    gamepads_->settle();
    if (quit_) throw QuitRequested{};
}

void SdlDevice::poll_input(Platform& platform) {
    take_events(platform, nullptr);
    if (real_step() > served_step_) catch_up(platform);
}

// Each look at SDL's queue reads the display's connection and the pads' hot-plug watch: the
// wait looks only when SDL's own wait, which sleeps on them, has found something.
void SdlDevice::wait(Platform& platform, WaitKind) {
    if (!waited_) {
        waited_ = true;
        harness_.before_first_wait(platform);
    }
    const int64_t target = served_step_ + 1;
    const auto until_step = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(steps_to_seconds(target)));
    SDL_Event event;
    for (;;) {
        present(platform);
        restore_title();
        update_pointer();
        if (paused()) {
            // The clock stands: wake for input, and now and then for the messages and the
            // pads (a pad plugged in now too), which SDL's wait does not read.
            const bool woken = SDL_WaitEventTimeout(&event, gamepads_->attached() ? kStepMs : 250);
            take_events(platform, woken ? &event : nullptr);
            continue;
        }
        const auto left = start_ + held_ + until_step - Clock::now();  // held time moves it on
        if (left <= Clock::duration::zero()) break;
        // SDL waits in whole milliseconds: the last part of one is slept to the step's start,
        // so that every frame lasts a clock step, not a step and a rounded millisecond.
        const int ms = int(std::chrono::floor<std::chrono::milliseconds>(left).count());
        if (ms > 0) {
            if (SDL_WaitEventTimeout(&event, ms)) take_events(platform, &event);
        } else {
            std::this_thread::sleep_for(left);  // what comes meanwhile, the next poll takes
            break;
        }
    }
    if (gamepads_->attached()) take_events(platform, nullptr);  // a press of this step, in it
    catch_up(platform);
}

}  // namespace

std::unique_ptr<Device> make_sdl_device(const Options& options, Harness& harness,
                                        std::string& error) {
    auto device = std::make_unique<SdlDevice>(options, harness);
    if (!device->open(options, error)) return nullptr;
    return device;
}

}  // namespace zb
