// The facilities every game module uses: screen and palette, text, keyboard, clock, random
// numbers, sequential text files and the command runner. No game module looks behind this
// class; which device (window or headless) serves it is decided once, in main().
//
// Arguments that the game holds as single-precision numbers (coordinates, colours, indices)
// are taken as float and converted with to_whole() (nearest, halves to even). Every failure
// throws RunTimeFailure through fail().
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zb {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kGridRows = 25;  // text grid on the graphics screen: 25 x 40 cells of 8 x 8
constexpr int kGridColumns = 40;
constexpr int kTextRows = 25;  // the text screen: 80 x 25
constexpr int kTextColumns = 80;

// An ImageBuffer is 4 + width * height bytes: width * 8 and height as 16-bit little-endian
// words, then the rows of palette indices, top row first. A store may hold several.
constexpr std::size_t image_bytes(int width, int height) {
    return 4 + std::size_t(width) * height;
}

// One named number of a trace object.
struct TraceField {
    const char* name;
    double value;
};

// The mouse, for programs on the platform other than the game (which has none): where the
// pointer is on the 320 x 200 screen and what its buttons and wheel did.
enum class MouseButton : uint8_t { None, Left, Right, Middle };
struct MouseEvent {
    enum class Kind : uint8_t { Move, Press, Release, Wheel } kind;
    int x, y;  // screen pixel under the pointer, clamped to the screen
    MouseButton button = MouseButton::None;
    int wheel = 0;  // Wheel: steps away from the user (negative: towards)
    // False when the pointer was beside the picture (on a band of a window of another shape)
    // and x, y were clamped to its edge.
    bool on_screen = true;
};

class Device;
class Keyboard;
struct PlatformState;

// How a run is set up around the game; the defaults suit unit tests.
struct PlatformSetup {
    std::ostream* trace = nullptr;  // JSON Lines sink, or none
    std::string program_dir;        // searched first for commands; "" = only PATH
    bool verbose = false;           // causes of quiet outcomes on standard error
    // Where start-up found the files the game opens by name; other names open as given.
    std::map<std::string, std::string, std::less<>> file_paths;
};

class Platform {
  public:
    explicit Platform(Device& device, PlatformSetup setup = {});
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Screen and palette.
    void set_graphics_mode();
    void set_text_mode();
    void clear_screen();
    void set_palette(float index, float value);  // value = r + 256 g + 65536 b; -1 = unchanged
    void draw_line(float x1, float y1, float x2, float y2, float colour);
    void draw_box(float x1, float y1, float x2, float y2, float colour);
    void fill_box(float x1, float y1, float x2, float y2, float colour);
    void capture_image(float x1, float y1, float x2, float y2, std::span<uint8_t> destination);
    void put_image(float x, float y, std::span<const uint8_t> image);  // exclusive-or

    // Text, on whichever screen is in use.
    void set_text_position(float row, float column);
    void set_text_colour(float foreground);
    void set_text_colour(float foreground, float background);
    void print_text(std::string_view text);

    // Keyboard: the key buffer and the keyboard port.
    std::string poll_key();  // "" / one character / "\0" + scan code
    int read_scan_code();    // last byte the keyboard delivered

    // Mouse: events in the order they came; the oldest go when too many wait.
    std::optional<MouseEvent> poll_mouse();
    void deliver_mouse(const MouseEvent& event);  // for devices

    // The window, for programs other than the game: its title, and its close button. A
    // program that takes close requests answers a close itself (it may ask first); otherwise
    // a close ends the run by QuitRequested, as it does the game's. An ended process (SIGTERM)
    // is never a request.
    void set_title(std::string_view title);
    const std::string& title() const;  // "" until set
    void take_close_requests(bool taken);
    bool close_request_waiting() const;
    bool take_close_request();  // true once for the closes since the last call
    // For devices: false when the program takes no close requests, and the run ends.
    bool deliver_close_request();

    // Clock. Waits never spin: they sleep in the device until the clock or a key moves on.
    float timer_seconds();
    void wait_since(float t0, float seconds);  // until timer_seconds() - t0 >= seconds
    std::string wait_for_key();                // poll_key until it returns a key

    // Random numbers.
    void seed_random(float x);
    float random_unit();

    // Sequential text files, addressed by file number.
    void open_text_file(std::string_view name, int file_number);
    std::string read_line(int file_number);
    bool at_end_of_file(int file_number);
    void close_all_files();

    void load_picture(std::string_view name);
    void run_command(std::string_view command);

    // Harness: one trace object per frame, written by frame loops just before their wait.
    bool tracing() const;
    void trace_frame(std::string_view phase, std::initializer_list<TraceField> fields);
    // For a frame written after waits of its own (play's restart frame): `tick` is the clock
    // step in which the frame started.
    void trace_frame(std::string_view phase, int64_t tick,
                     std::initializer_list<TraceField> fields);

    // Read access for devices, tools and tests.
    const uint8_t* screen() const;            // 320 x 200 palette indices
    uint32_t palette_entry(int index) const;  // r + 256 g + 65536 b, 6-bit levels
    bool in_text_mode() const;
    std::string text_screen() const;  // rows, trailing blanks and empty rows dropped
    int text_row() const;             // the text cursor
    int text_column() const;
    uint64_t picture_version() const;  // changes with every change a window shows
    // The phase of the frame loop that ran last ("title", "menu", "play", "hop"; "" before
    // the first frame), so that a device can give a button its meaning there.
    std::string_view phase() const;
    // The text screen as a 640 x 200 picture of indices into text_palette().
    void render_text_screen(std::span<uint8_t> pixels) const;
    static const uint32_t* text_palette();  // the 16 text colours, 6-bit levels

    // Harness hooks for devices.
    Keyboard& keyboard();
    int64_t clock_step();

  private:
    std::unique_ptr<PlatformState> state_;
};

}  // namespace zb
