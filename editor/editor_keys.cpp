/*
 * Turns keys into editor commands and the same table into help text. Each row of kKeys joins the
 * words shown to the user with up to four bindings, so a key and its help line are changed in one
 * place. command_of searches the rows from the top for the key and the modifiers held, while
 * key_help_lines lays the rows out for a given width. The table is constant, so neither function
 * keeps any state between calls.
 */
#include "editor/editor_keys.h"

#include <algorithm>

#include "editor/status_text.h"
#include "game/platform/scan_codes.h"

namespace zb::editor {

namespace {

using C = Command;

// Leaves the character 0, which is how command_of knows to compare the scan code of such a key.
constexpr KeyBinding scan(uint8_t code, Command c) {
    return {0, code, c};
}
constexpr KeyBinding character(char ch, Command c) {
    return {ch, 0, c};
}
// The character the keyboard gives for Ctrl and a letter.
constexpr KeyBinding ctrl(char letter, Command c, uint8_t modifiers = kPlain) {
    // Keeps the low five bits of the letter: 'Z' is 0x5A and gives 26, 'S' is 0x53 and gives 19.
    // Shift does not alter that character, so Ctrl+Shift+S needs the modifier to differ from
    // Ctrl+S. By the same sum Ctrl+M would give 13, which is Enter here.
    return {char(letter & 0x1F), 0, c, modifiers};
}
constexpr KeyBinding shifted(uint8_t code, Command c) {
    return {0, code, c, kShift};
}

// Rows without bindings are there for the help alone. Characters are compared exactly, so a letter
// key is bound in both cases to work with Shift or Caps Lock. Within one pass of the search the
// first matching binding wins, so a key bound twice with equal modifiers would reach just the
// upper row.
const KeyRow kKeys[] = {
    {"left button", "paints the chosen tile; a drag paints a line"},
    {"right button", "picks the tile under the pointer"},
    {"wheel, tile bar", "chooses a tile; pointing at the bar names its tiles"},
    {"middle button", "a drag selects a rectangle of cells"},
    {"arrows",
     "moves the cell cursor",
     {scan(kScanUp, C::CursorUp), scan(kScanDown, C::CursorDown), scan(kScanLeft, C::CursorLeft),
      scan(kScanRight, C::CursorRight)}},
    {"Shift+arrows",
     "select from the cursor to where they move it",
     {shifted(kScanUp, C::SelectUp), shifted(kScanDown, C::SelectDown),
      shifted(kScanLeft, C::SelectLeft), shifted(kScanRight, C::SelectRight)}},
    {"Space", "paints at the cursor", {character(' ', C::Paint)}},
    {"Enter", "picks the tile at the cursor", {character(13, C::Pick)}},
    {"PgUp, PgDn, [ ]",
     "choose the tile before, after",
     {scan(kScanPgUp, C::BrushBefore), scan(kScanPgDn, C::BrushAfter),
      character('[', C::BrushBefore), character(']', C::BrushAfter)}},
    {"Ctrl+Z, Ctrl+Y", "undo, redo (without limit)", {ctrl('Z', C::Undo), ctrl('Y', C::Redo)}},
    {"M",
     "marks a corner of a selection at the cursor; moving the cursor selects up to it, M again "
     "ends it",
     {character('m', C::Mark), character('M', C::Mark)}},
    {"Ctrl+C, Ctrl+X", "copy, cut the selection", {ctrl('C', C::Copy), ctrl('X', C::Cut)}},
    {"Ctrl+V",
     "pastes: the block follows the mouse or the cursor, a click or Space puts it down",
     {ctrl('V', C::Paste)}},
    {"F",
     "fills the selection with the chosen tile",
     {character('f', C::Fill), character('F', C::Fill)}},
    {"H", "flips the selection left to right", {character('h', C::Flip), character('H', C::Flip)}},
    {"Esc", "drops the block, the selection; stops a search", {character(27, C::Cancel)}},
    {"Ctrl+S", "saves (a level with problems as a draft)", {ctrl('S', C::Save)}},
    {"Ctrl+Shift+S", "saves as: type the file's name, Enter saves", {ctrl('S', C::SaveAs, kShift)}},
    {"R",
     "takes back changes an earlier run left unsaved in FILE~ (offered at the start)",
     {character('r', C::Restore), character('R', C::Restore)}},
    {"Ctrl+O", "lists the levels opened lately; a digit opens one", {ctrl('O', C::Recent)}},
    {"Ctrl+P",
     "puts the level into the pack with its proof: a route of F5 or a play kept with K",
     {ctrl('P', C::IntoPack)}},
    {"F2", "edits the title (Enter keeps, Esc drops)", {scan(kScanF2, C::EditTitle)}},
    {"F3", "edits the comment lines (Up, Down: another line)", {scan(kScanF3, C::EditComments)}},
    {"F4", "lists every problem the checker finds", {scan(kScanF4, C::Problems)}},
    {"F9", "plays the level; F10 (or Esc, then F10) comes back", {scan(kScanF9, C::Play)}},
    {"Shift+F9",
     "plays from the cell cursor: a try of one part, never a proof",
     {shifted(kScanF9, C::PlayFromCursor)}},
    {"K",
     "keeps a play that completed the level as its proof",
     {character('k', C::KeepPlay), character('K', C::KeepPlay)}},
    {"F7", "replays the last play", {scan(kScanF7, C::Replay)}},
    {"F5", "searches a route with the solver", {scan(kScanF5, C::Search)}},
    {"F6", "replays the route found", {scan(kScanF6, C::ShowRoute)}},
    {"F8",
     "shows the pack: Up, Down choose a level, Alt+Up, Alt+Down move it, Del twice removes "
     "it, N renames it",
     {scan(kScanF8, C::PackView)}},
    {"G", "shows or hides the grid of cells", {character('g', C::Grid), character('G', C::Grid)}},
    {"F1", "shows these keys", {scan(kScanF1, C::Help)}},
    {"F10", "leaves (twice within 3 s when changes are unsaved)", {scan(kScanF10, C::Quit)}},
};

}  // namespace

std::span<const KeyRow> editor_keys() {
    return kKeys;
}

Command command_of(const std::string& key, uint8_t modifiers) {
    if (key.empty()) return Command::None;
    const char ch = key[0];
    // A key of one character has no second byte; code 0 then matches no binding.
    const uint8_t code = key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0;
    // The first pass wants exactly the modifiers held, the second a binding without any. Shift+F9
    // finds PlayFromCursor in the first pass, before plain F9 could answer; 'G' typed with Shift
    // has no shifted binding and finds Grid in the second.
    for (const uint8_t wanted : {modifiers, uint8_t(kPlain)}) {
        for (const KeyRow& row : kKeys) {
            for (const KeyBinding& b : row.bindings) {
                // Rows with fewer than four bindings are filled up with Command::None entries,
                // which must not count as a match.
                if (b.command == Command::None || b.modifiers != wanted) continue;
                if (ch != 0 ? b.character == ch : b.scan != 0 && b.scan == code) return b.command;
            }
        }
    }
    return Command::None;
}

std::vector<std::string> key_help_lines(std::size_t width) {
    std::size_t keys = 0;
    for (const KeyRow& row : kKeys) keys = std::max(keys, std::string(row.keys).size());
    // Two blanks before the keys and two after the longest; a narrow screen puts what a key
    // does on the line below its keys when both do not fit.
    const std::size_t column = keys + 4;
    std::vector<std::string> lines;
    for (const KeyRow& row : kKeys) {
        const std::string name = std::string("  ") + row.keys;
        // The text column needs 16 characters or more. The longest key names have 15, so the
        // column starts at 19 and the side-by-side form begins at a width of 35.
        if (column + 16 <= width) {
            const auto does = wrap_text(row.does, width - column);
            for (std::size_t i = 0; i < does.size(); ++i) {
                // Wrapped lines after the first have an empty head, so the padding alone brings
                // them under the text column.
                const std::string head = i == 0 ? name : "";
                lines.push_back(head + std::string(column - head.size(), ' ') + does[i]);
            }
        } else {
            lines.push_back(name);
            for (const std::string& d : wrap_text(row.does, width - 4)) lines.push_back("    " + d);
        }
    }
    return lines;
}

}  // namespace zb::editor
