#!/bin/sh
# Gamepad alone: a copy of zabrik with one of SDL's virtual pads plugged in after it started
# goes from the title through the menu's Start game into the first level, walks by the stick,
# jumps, pauses, and quits with F10, all by buttons. The keys the window recorded are PC keys, and
# they replay headless, as the same presses on the keyboard, to the same trace.
#   window_gamepad.sh ZABRIK_WITH_PAD RUN_DIR
# Exit 77 (skipped) when no X server can start.
set -u
zabrik=$(realpath "$1")
run_dir=$(realpath "$2")
. "$(dirname "$0")/window_fixture.sh"
need_tools Xvfb xdotool
start_x_server
make_game_copy "$zabrik" "$run_dir"

# The default buttons: a = Space outside play and Up in play, b = Space, start = Pause in
# play, rightshoulder = F10 in two presses; the d-pad and the stick are the arrows. Title, key
# wait, menu (down and back up on the d-pad), Start game by a, a walk to the right on the
# stick that ends as the pad is pulled out (which lets go of Right), the pad in again, a jump,
# a pause of a second, F10 asked for and given.
ZB_VIRTUAL_PAD='500 a
400 b
1000 dpdown
500 dpup
500 a
1500 stick 32767 0
700 unplug
500 plug
300 a
300 start
1000 start
1000 rightshoulder
300 rightshoulder'
export ZB_VIRTUAL_PAD

cd "$work/game"
"$work/bin/zabrik" --trace "$work/trace.jsonl" --record "$work/record.keys" --verbose \
  >"$work/out" 2>"$work/err" &
game_pid=$!
find_window  # SDL hands pad events only to a window with the focus
wait_for_game 200
expect_orderly_end
# The pad's presses as the game got them: PC keys, each down then up.
keys=$(grep -v '^#' "$work/record.keys" | awk '{print $2, $3}' | tr '\n' ',')
expected='down Space,up Space,down Space,up Space,down Down,up Down,down Up,up Up,down Space,up Space,down Right,up Right,down Up,up Up,down F10,'
[ "$keys" = "$expected" ] || fail "recorded keys: $keys"
expect_replay "$work/record.keys"
echo "gamepad walk passed"
