#include "game/shell/exits.h"

#include "game/shell/setup_file.h"

namespace zb {
namespace {

// Shared by both exits. The flag is raised before the command runs, so a stop command that
// fails here and lands in the error trap is not run a second time.
[[noreturn]] void stop_music_and_end(Game& g) {
    if (g.shell.music_on == 1 && !g.shell.stop_command_run) {
        g.shell.stop_command_run = true;
        g.pf.run_command(kMusicStopCommand);
    }
    throw ProgramEnded{};
}

void show_exit_line(Game& g, float row, float column, std::string_view text) {
    g.pf.set_text_mode();
    g.pf.set_text_colour(7, 0);
    g.pf.clear_screen();
    g.pf.set_text_position(row, column);
    g.pf.print_text(text);
    g.pf.print_text("");
}

}  // namespace

void leave_to_dos(Game& g, bool close_files) {
    if (close_files) g.pf.close_all_files();
    show_exit_line(g, 2, 3, "Exiting to DOS !");
    stop_music_and_end(g);
}

void error_trap(Game& g) {
    show_exit_line(g, 3, 2, "An error has occured! (Probably wrong setup, or missing file)");
    stop_music_and_end(g);
}

}  // namespace zb
