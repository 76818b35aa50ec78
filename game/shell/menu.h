// The main menu, with the walking player figure as its cursor, and the quick help screen.
#pragma once

#include "game/game.h"

namespace zb {

// Returns only when "Start game" is chosen; "Quit" leaves through leave_to_dos.
void run_main_menu(Game& g);

// Shows the help texts until a key arrives, then draws the menu anew with its cursor reset.
void show_quick_help(Game& g);

}  // namespace zb
