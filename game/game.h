// The game's whole state. Every variable of the game is program-wide and starts at 0
// (strings empty); the groups say which module owns it. Routines are functions of a Game&,
// so a test builds a fresh game in a few lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/platform/failure.h"
#include "game/platform/platform.h"

namespace zb {

// ---- game/shell -------------------------------------------------------------------------
struct ShellState {
    // Written by read_setup_file (shell/setup_file); read by start_play and the exits.
    float music_on = 0;
    float show_score = 0;
    std::string music_file_name;

    // The figure: placed by the menu (shell/menu), then by build_level (levels/level_builder)
    // for each level; moved by play/walking, falling, jumping, pushers and restart_hop.
    float player_x = 0, player_y = 0;  // top-left pixel of the figure
    float figure_frame = 0;            // 1..4 choose the figure image, else nothing is drawn

    // Preset by start_play (levels/playfield_frame); build_level puts score back on a
    // restart; play/cell_effects adds to score and play/score_roll_up moves shown_score on.
    float score = 0, shown_score = 0;

    // Preset by start_play (levels/playfield_frame); counted on by build_level.
    float level_number = 0, built_level_number = 0;

    // Preset by start_play (levels/playfield_frame); faded each frame by play/palette_fade,
    // blue and green together, a step a frame between a lit and a dimmed level's colour.
    float colour2_blue = 0, colour2_green = 0;
    static constexpr float kColour2LitBlue = 55, kColour2LitGreen = 34, kColour2DimBlue = 21;

    // Written by the menu's and the play loop's key reading (shell/menu, play/play_loop).
    int16_t scan_code = 0;  // the byte last read from the keyboard port

    // Written by the exits (shell/exits).
    bool stop_command_run = false;  // the stop command runs at most once per run
};

struct TitleState {
    static constexpr int kLetters = 23;
    // Letters 1..23 of the title line; index 0 unused.
    std::array<std::array<uint8_t, image_bytes(8, 8)>, kLetters + 1> title_letters{};
    std::array<float, kLetters + 1> v{}, y{}, settled{};
    float settled_count = 0;
    float no_delay = 0;
};

struct MenuState {
    float cursor_step = 0;  // pixels per frame: -3, 0 or 3
};

// ---- game/assets ------------------------------------------------------------------------
struct AssetsState {
    static constexpr int kImages = 57;
    // image_bank[k] for k = 1..57, each sized to its capacity (index 0 unused).
    std::array<std::vector<uint8_t>, kImages + 1> image_bank;
};

// ---- game/levels ------------------------------------------------------------------------
enum class CellKind : uint8_t {
    Empty = 0,
    Ledge = 1,
    Drag = 2,
    Solid = 3,
    Boot = 4,
    OpenExit = 5,
    Deadly = 6,
    Lift = 9,
    Bonus = 11,
};

enum class CellExtra : uint8_t { NoExtra = 0, DragUnderBoot = 1, Boost = 2 };

struct TileMap {
    static constexpr int kColumns = 33, kRows = 21;  // only 0..18 x 0..11 are ever written
    std::array<std::array<CellKind, kRows>, kColumns> cell_kind{};
    std::array<std::array<CellExtra, kRows>, kColumns> cell_extra{};
};

// A patroller crosses a Drag cell in four steps, one a frame, and stands on a cell boundary
// in between, facing the way it looks next.
enum class PatrollerState : int8_t {
    None = 0,        // a record not in use
    FacingLeft = 1,  // walks on if the cell to the left is Drag, else turns right
    FacingRight = 2,
    LeftStep1 = 3,  // steps to the left taken in this cell
    LeftStep2 = 5,
    LeftStep3 = 7,
    LeftDone = -2,  // the cell is crossed: faces left from the next frame on
    RightStep1 = 4,
    RightStep2 = 6,
    RightStep3 = 8,
    RightDone = -1,
    TurningRight = 10,  // turns in this frame, then faces right
    TurningLeft = 11,
};

struct Patroller {
    PatrollerState state = PatrollerState::None;
    float x = 0, y = 0;
};
struct Boot {
    float x = 0, y = 0;
};
struct Twinkler {
    float x = 0, y = 0;
};
struct Pusher {
    float x = 0, y = 0, timer = 0;
};

// Records are numbered from 1; record k for k = 1..count is in use. Records past the count
// keep old values and are never read. Appending past the capacity is a run-time failure.
template <typename Record, int Capacity>
struct ObjectList {
    static constexpr int kCapacity = Capacity;
    std::array<Record, Capacity + 1> records{};
    Record& operator[](int k) { return records[checked(k)]; }
    const Record& operator[](int k) const { return records[checked(k)]; }

  private:
    static std::size_t checked(int k) {
        if (k < 0 || k > Capacity)
            fail("object list record " + std::to_string(k) + " of " + std::to_string(Capacity));
        return static_cast<std::size_t>(k);
    }
};

struct LevelsState {
    TileMap tile_map;
    ObjectList<Patroller, 50> patrollers;
    ObjectList<Boot, 50> boots;
    ObjectList<Twinkler, 50> twinklers;
    ObjectList<Pusher, 20> right_pushers;
    ObjectList<Pusher, 20> left_pushers;
    float patroller_count = 0, boot_count = 0, twinkler_count = 0;
    float right_pusher_count = 0, left_pusher_count = 0;
    float exit_x = 0, exit_y = 0;
    float boots_left = 0;
    static constexpr float kExitOpen = -1;  // boots_left once the last boot has opened the exit
    float dim_mode = 0;
    std::string level_line;
    float read_pos = 0;
    float level_start_score = 0;
    std::array<float, 11> score_digits{};  // slots 1..10
};

// ---- game/play --------------------------------------------------------------------------
struct PlayState {
    float walk_speed = 0, rise_speed = 0, fall_speed = 0;
    float steer_lock = 0;
    float recoil_dir = 0, recoil_pending = 0;
    float boost_used = 0;
    float skip_armed = 0;
    float restart_requested = 0;
    float lift_state = 0;
    static constexpr float kNoLift = 0;
    static constexpr float kLiftTouched = 1;  // the ride starts in this frame's lift step
    static constexpr float kLiftRiding = 2;
    float sparkle_phase = 0, sparkle_x = 0, sparkle_y = 0;
    static constexpr float kNoSparkle = 0;
    static constexpr float kSparkleSmall = 1, kSparkleBig = 2;  // the images drawn at the boot
    static constexpr float kSparkleFading = 3;                  // the small one, erased next
};

struct Game {
    explicit Game(Platform& platform) : pf(platform) {}
    Platform& pf;
    ShellState shell;
    TitleState title;
    MenuState menu;
    AssetsState assets;
    LevelsState levels;
    PlayState play;
};

}  // namespace zb
