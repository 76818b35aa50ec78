/*
 * Reads the settings by position: "11SONG" means music on, score shown, file SONG. A missing
 * switch counts as off, and the file name is stored only when music is on.
 */
#include "game/shell/setup_file.h"

#include "game/file_names.h"

namespace zb {

void read_setup_file(Game& g) {
    g.pf.open_text_file(kSetupFile, 1);
    const std::string s = g.pf.read_line(1);
    g.shell.music_on = s.size() >= 1 && s[0] == '1' ? 1 : 0;
    g.shell.show_score = s.size() >= 2 && s[1] == '1' ? 1 : 0;
    if (g.shell.music_on == 1) g.shell.music_file_name = s.size() > 2 ? s.substr(2) : "";
    g.pf.close_all_files();
}

std::string music_play_command(const Game& g) {
    return "music /play:" + g.shell.music_file_name + " /repeat:-1 /tempo:110";
}

}  // namespace zb
