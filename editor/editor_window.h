// The editor in its window: the playfield as the game draws it, a tile bar at its right, a
// status line below; the mouse and the keys edit, F9 plays, F5 asks the solver.
#pragma once

#include <string>
#include <vector>

#include "editor/edit_session.h"
#include "editor/level_play.h"
#include "editor/route_search.h"
#include "game/game.h"

namespace zb::editor {

class EditorWindow {
  public:
    EditorWindow(Platform& pf, EditSession& session, std::string pack);
    // Until F10 (twice when changes are unsaved); a closed window throws QuitRequested.
    void run();

  private:
    enum class Entry { None, Title, Comment };

    void draw();
    void draw_status();
    void draw_tile_bar();
    void draw_brush(int index, float x, float y);
    void on_mouse(const MouseEvent& e);
    bool on_key(const std::string& key);  // false: leave the editor
    void on_entry_key(char c);
    void after_change();
    void say(const std::string& message);
    void follow_search();
    void play(const PortRecord* route, const char* what);
    void save();
    void save_into_pack();
    void start_search();
    void set_brush(int index);

    Platform& pf_;
    EditSession& session_;
    std::string pack_;
    Game g_;
    int bright_ = 15, mark_ = 4;  // palette indices found in the game's palette
    int bar_top_ = 0;
    bool left_down_ = false;
    bool quit_armed_ = false;
    std::string status_;
    std::vector<uint8_t> status_strip_ = std::vector<uint8_t>(image_bytes(kScreenWidth, 8));
    std::string verdict_;  // the checker's, as last said
    Entry entry_ = Entry::None;
    std::string entry_text_;
    // The comment lines while F3 edits them: Up and Down move between them (one past the last
    // adds a line), Enter keeps them all, an emptied line goes.
    std::vector<std::string> entry_comments_;
    std::size_t entry_line_ = 0;
    RouteSearch search_;
    double search_said_ = 0;
    std::string route_item_;  // the level the route below was found for
    PortRecord route_;
    PortRecord last_play_;
    std::string last_play_item_;
    bool dirty_ = true;
};

}  // namespace zb::editor
