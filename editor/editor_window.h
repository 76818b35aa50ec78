// The editor in its window: the playfield as the game draws it, a tile bar at its right, a
// status line below; the mouse and the keys edit, F9 plays, F5 asks the solver.
#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/edit_session.h"
#include "editor/editor_keys.h"
#include "editor/level_play.h"
#include "editor/pack_file.h"
#include "editor/route_search.h"
#include "game/game.h"

namespace zb::editor {

// The window's name; its title puts the level's file name before it.
constexpr const char* kEditorName = "Zabrik level editor";

class EditorWindow {
  public:
    // What the status line says goes to `said` as well, a line each.
    EditorWindow(Platform& pf, EditSession& session, std::string pack,
                 std::ostream& said = std::cout);
    // Until F10 or the window's close: at once when everything is saved, else twice, the
    // changes kept beside the level. "" then, or the level to open next (Ctrl+O).
    std::string run();

  private:
    enum class Entry { None, Title, Comment, SaveAs, PackName };

    void draw();
    void draw_status();
    void draw_sheet();
    void draw_pack_view();
    void open_pack_view();
    void on_pack_key(const std::string& key);
    void change_pack(PackContents changed, std::size_t at, const std::string& what);
    void rename_pack_level(const std::string& name);
    void draw_tile_bar();
    void draw_brush(int index, float x, float y);
    void draw_marker(int tile, float x, float y, bool in_bar = false);
    void draw_block();
    void select_to_cursor();
    void on_mouse(const MouseEvent& e);
    bool on_key(const std::string& key);  // false: leave the editor
    bool on_command(Command command);
    void on_entry_key(const std::string& key);
    void finish_entry();
    void after_change();
    // A brief message gives the status line back to the checker's verdict after a while.
    void say(const std::string& message, bool echo = true, bool brief = false);
    std::string brush_name(int index) const;
    void draw_grid();
    void show_sheet(std::vector<std::string> lines);
    void follow_search();
    void play(const PortRecord* route, const char* what, RouteEnd end = RouteEnd::Stops);
    // The play in the window, the editor's screen back after it; nothing, with the failure
    // said after `refused`, when it could not run.
    std::optional<PlayResult> play_here(const std::string& refused, const PortRecord* route,
                                        RouteEnd end,
                                        std::optional<std::pair<int, int>> from = std::nullopt);
    void keep_play();
    void play_from_cursor();
    bool leave(const std::string& again);
    void show_recent();
    bool open_recent(std::size_t index);  // false: leave for it
    void autosave();
    void restore();
    void forget_rescue();
    void save();
    void save_as(const std::string& name);
    void save_into_pack();
    void start_search();
    void set_brush(int index);

    Platform& pf_;
    EditSession& session_;
    std::string pack_;
    std::ostream& said_;
    Game g_;
    // Palette indices found in the game's palette.
    int bright_ = 15, mark_ = 4, chosen_ = 14, dim_ = 8;
    int bar_top_ = 0;
    bool left_down_ = false;
    bool middle_down_ = false;
    int corner_column_ = 0, corner_row_ = 0;  // a selection's first corner
    bool marking_ = false;                    // the cursor moves the other corner (M, Shift+arrows)
    bool shift_marking_ = false;              // ... since Shift's first move
    bool floating_ = false;                   // a pasted block follows the pointer
    int float_column_ = 1, float_row_ = 1;
    double quit_armed_at_ = -1;  // when the first F10 asked; -1: not armed
    std::string status_;
    double status_since_ = 0;
    bool status_brief_ = false;
    int hovered_ = -1;  // the tile bar's entry under the pointer
    bool grid_ = false;
    std::size_t status_shown_ = 0;  // the line of a long message on the screen
    std::vector<uint8_t> status_strip_ = std::vector<uint8_t>(image_bytes(kScreenWidth, 8));
    std::string verdict_;  // the checker's, as last said
    // A sheet of text over the whole window (F1, F4): its lines and the first one shown.
    std::vector<std::string> sheet_;
    std::size_t sheet_top_ = 0;
    std::vector<std::string> recent_;  // shown on the sheet, a digit opens one
    std::string next_level_;
    // The pack view (F8): the pack as read, the level chosen, a first Del.
    bool pack_view_ = false;
    PackContents pack_contents_;
    std::vector<std::string> pack_titles_;
    std::size_t pack_at_ = 0;
    bool pack_remove_armed_ = false;
    Entry entry_ = Entry::None;
    std::string entry_text_;
    bool entry_confirm_ = false;  // save-as: Enter again writes over the file named
    // The comment lines while F3 edits them: Up and Down move between them (one past the last
    // adds a line), Enter keeps them all, an emptied line goes.
    std::vector<std::string> entry_comments_;
    std::size_t entry_line_ = 0;
    RouteSearch search_;
    double search_said_ = 0;
    std::string route_item_;  // the level the route below was found or played for
    PortRecord route_;
    PortRecord last_play_;
    std::string last_play_item_;
    bool last_play_proves_ = false;  // the last play completed its level by the exit
    // The autosave: when it last wrote, what, and where ("" before it did).
    double autosaved_at_ = 0;
    LevelContent autosaved_;
    std::string rescue_written_;
    bool rescue_offered_ = false;
    bool dirty_ = true;
};

}  // namespace zb::editor
