#include "game/shell/startup.h"

#include "game/assets/image_bank.h"
#include "game/assets/palette_file.h"
#include "game/file_names.h"
#include "game/levels/level_builder.h"
#include "game/levels/level_file.h"
#include "game/levels/playfield_frame.h"
#include "game/play/play_loop.h"
#include "game/shell/exits.h"
#include "game/shell/menu.h"
#include "game/shell/setup_file.h"
#include "game/shell/title.h"

namespace zb {

void run_start_up_sequence(Game& g) {
    // The error trap is in place already: main() catches every failure of what follows.
    g.pf.set_graphics_mode();
    g.pf.clear_screen();
    g.pf.seed_random(g.pf.timer_seconds());
    for (int e = 1; e <= 255; ++e) g.pf.set_palette(float(e), 0);  // nothing visible yet
    load_tile_images(g);
    load_palette_file(g);
    run_title_sequence(g);
    read_setup_file(g);
    g.pf.wait_for_key();
    run_main_menu(g);
    start_play(g);
}

void start_play(Game& g) {
    start_level_run(g, [&g] {
        g.pf.open_text_file(kLevelsFile, kLevelFile);
        if (g.shell.music_on == 1) g.pf.run_command(music_play_command(g));
    });
    for (;;) {
        if (!build_level(g)) leave_to_dos(g, true);  // the level file is used up
        if (run_play_loop(g) == PlayOutcome::LeaveGame) leave_to_dos(g, false);
    }
}

}  // namespace zb
