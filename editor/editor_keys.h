// The editor's keys and mouse, in one table: the window's key handling, the F1 help screen,
// --help and the README all come from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zb::editor {

enum class Command : uint8_t {
    None,
    CursorUp,
    CursorDown,
    CursorLeft,
    CursorRight,
    SelectUp,
    SelectDown,
    SelectLeft,
    SelectRight,
    Paint,
    Pick,
    BrushBefore,
    BrushAfter,
    Undo,
    Redo,
    Save,
    SaveAs,
    IntoPack,
    EditTitle,
    EditComments,
    Problems,
    Play,
    PlayFromCursor,
    KeepPlay,
    Replay,
    Search,
    Cancel,
    Mark,
    Copy,
    Cut,
    Paste,
    Fill,
    Flip,
    ShowRoute,
    PackView,
    Recent,
    Grid,
    Restore,
    Help,
    Quit,
};

// Shift and Alt, held with a key.
enum KeyModifier : uint8_t { kPlain = 0, kShift = 1, kAlt = 2 };

// A key as the keyboard buffer gives it: a character, or (character 0) a scan code; with
// modifiers, only while those are held.
struct KeyBinding {
    char character = 0;
    uint8_t scan = 0;
    Command command = Command::None;
    uint8_t modifiers = kPlain;
};

// One line of the help: the keys (or mouse actions) and what they do.
struct KeyRow {
    const char* keys;
    const char* does;
    std::array<KeyBinding, 4> bindings = {};
};

std::span<const KeyRow> editor_keys();

// The command of a key from Platform::poll_key ("" / a character / "\0" + scan code) with
// the modifiers held: a binding with just those first, else one without any.
Command command_of(const std::string& key, uint8_t modifiers = kPlain);

// The table as lines of at most `width` columns: the keys, then what they do in a column of
// its own, wrapped beneath itself.
std::vector<std::string> key_help_lines(std::size_t width);

}  // namespace zb::editor
