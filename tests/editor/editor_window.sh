#!/bin/sh
# zabrik-edit for real, under Xvfb with xdotool's mouse and keys: a level drawn from a new
# file, saved, compiled, proven by the solver and put into a pack whose proof the game plays
# headless to the exit; a level with its exit walled in, which the solver cannot finish, and
# undo back to the empty level; a shipped level saved without a change; the window as the
# game's settings set it; a closed window asking about a change first; a change kept when the
# editor is ended from outside. The title names the level and marks unsaved changes.
#   editor_window.sh ZABRIK_EDIT ZABRIK ZB_LEVELS RUN_DIR EXPECTED_LVL SHIPPED_LVL CLOSE_WINDOW
# Exit 77 (skipped) when no X server can start.
set -u
edit=$(realpath "$1")
zabrik=$(realpath "$2")
zb_levels=$(realpath "$3")
run_dir=$(realpath "$4")
expected=$(realpath "$5")
shipped=$(realpath "$6")
close_window=$(realpath "$7")
. "$(dirname "$0")/../shell/window_fixture.sh"
need_tools Xvfb xdotool
start_x_server
# The list of recent levels goes where the test can see it, not into a home folder.
XDG_STATE_HOME=$work/state
export XDG_STATE_HOME
mkdir -p "$work/game"
for f in zbla.pix pal.stp; do cp "$run_dir/$f" "$work/game/"; done
echo 0 > "$work/game/setup.zb"  # no music
cd "$work/game"

# Starts the editor on a level with $window_options; its standard output (what the status
# line says) in $out.
window_options="--no-aspect --scale 2"
open_editor() {
  out="$work/$(basename "$1").out"
  # shellcheck disable=SC2086
  "$edit" $window_options --pack "$work/game/pack.zb" "$1" >"$out" 2>"$out.err" &
  game_pid=$!
  window=
  i=0
  while [ -z "$window" ] && [ $i -lt 50 ]; do
    sleep 0.1
    window=$(xdotool search --pid "$game_pid" --name ' - Zabrik level editor$' 2>/dev/null | head -1)
    i=$((i + 1))
  done
  [ -n "$window" ] || fail "no editor window: $(cat "$out.err")"
  # The class its launcher names (StartupWMClass), so the desktop ties the window to it.
  xdotool search --classname '^zabrik-edit$' 2>/dev/null | grep -qx "$window" ||
    fail "the editor's window class is not zabrik-edit"
  xdotool windowfocus --sync "$window"
}

# Waits until the editor has said a line matching $1 (within $2 tenths of a second).
expect_said() {
  i=0
  while ! grep -q "$1" "$out"; do
    i=$((i + 1))
    [ $i -lt "${2:-50}" ] || fail "the editor never said '$1'; it said: $(tail -5 "$out")"
    sleep 0.1
  done
}

# Waits until the editor has said a line matching $1 a second time.
expect_said_again() {
  i=0
  while [ "$(grep -c "$1" "$out")" -lt "${2:-2}" ]; do
    i=$((i + 1))
    [ $i -lt 50 ] || fail "the editor did not say '$1' again; it said: $(tail -5 "$out")"
    sleep 0.1
  done
}

# Waits until the window's title is $1.
expect_title() {
  i=0
  while [ "$(xdotool getwindowname "$window")" != "$1" ]; do
    i=$((i + 1))
    [ $i -lt 50 ] || fail "the title is '$(xdotool getwindowname "$window")', not '$1'"
    sleep 0.1
  done
}

# Waits up to 5 s for the editor to end by itself, with exit status 0.
expect_left() {
  i=0
  while kill -0 "$game_pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  kill -0 "$game_pid" 2>/dev/null && fail "the editor did not leave on $1"
  wait "$game_pid" || fail "the editor's exit status: $? ($(cat "$out.err"))"
  game_pid=
}

close_editor() {
  press F10
  expect_left F10
}

# Types at a brisk person's pace, not xdotool's 80 keys a second: keys that pile up between two
# frames beyond the 15 the keyboard buffer holds (as a PC's) are dropped, and on a loaded
# machine a letter was.
type_text() { xdotool type --delay 40 "$1"; }

# The window shows the picture at twice its size: the pointer over the middle of a cell.
at_cell() { xdotool mousemove --window "$window" $(($1 * 32 + 16)) $(($2 * 32 + 16)); sleep 0.1; }
click_cell() { at_cell "$1" "$2"; xdotool click 1; sleep 0.1; }

# PgDn steps through the tile bar; the status line names the tile chosen. One step at a
# time: each press is answered before the next.
choose() {
  i=0
  while [ "$(grep "tile: \|overlay: " "$out" | tail -1)" != "zabrik-edit: tile: $1" ]; do
    i=$((i + 1))
    [ $i -lt 60 ] || fail "no tile $1 in the tile bar: $(tail -3 "$out")"
    said=$(wc -l <"$out")
    xdotool key Next
    j=0
    while [ "$(wc -l <"$out")" -eq "$said" ] && [ $j -lt 20 ]; do sleep 0.05; j=$((j + 1)); done
  done
}

floor_start_boots_exit() {
  choose ledge_a
  at_cell 1 10
  xdotool mousedown 1
  at_cell 9 10
  at_cell 17 10
  xdotool mouseup 1
  choose start
  click_cell 2 9
  choose boot
  click_cell 6 9
  click_cell 10 9
  choose exit
  click_cell 17 9
}

# 1. A new level, drawn with the mouse: the file, the pack and the proof.
open_editor new.lvl
expect_said "checker: no start"
expect_title "new.lvl - Zabrik level editor"
floor_start_boots_exit
expect_said "checker: the level is sound"
expect_title "new.lvl* - Zabrik level editor"
xdotool key ctrl+s
expect_said "saved new.lvl"
expect_title "new.lvl - Zabrik level editor"
cmp new.lvl "$expected" || fail "new.lvl differs from $expected: $(diff new.lvl "$expected")"
"$zb_levels" compile "$work/one.zb" new.lvl || fail "zb_levels does not compile new.lvl"
xdotool key F5
expect_said "completable, fastest: [0-9]* frames" 600
xdotool key ctrl+p
expect_said "added as level 1 of pack.zb (new), with its proof" 300
# The route and a play in the window; F10 brings the editor back from the play.
xdotool key F6
expect_said "route: completed in [0-9]* frames" 100
xdotool key F9
sleep 0.5
press F10
expect_said "play: ended after [0-9]* frames - F7 replays it"
xdotool key F7
sleep 0.3
press F10
expect_said "replay: ended after"
# The title, edited in the status line.
xdotool key F2 BackSpace BackSpace BackSpace
type_text "Two boots"
xdotool key Return ctrl+s
expect_said_again "saved new.lvl"
[ "$(head -1 new.lvl)" = "title: Two boots" ] || fail "title line: $(head -1 new.lvl)"
# Two comment lines, the second reached with Down; then the first emptied, which removes it.
xdotool key F3
type_text "First note"
xdotool key Down
type_text "Second note"
xdotool key Return ctrl+s
expect_said_again "saved new.lvl" 3
[ "$(grep -c '^# ' new.lvl)" = 2 ] && grep -q '^# First note$' new.lvl &&
  grep -q '^# Second note$' new.lvl || fail "comment lines: $(grep '^#' new.lvl)"
xdotool key F3
i=0
while [ $i -lt 10 ]; do xdotool key BackSpace; i=$((i + 1)); done
xdotool key Return ctrl+s
expect_said_again "saved new.lvl" 4
[ "$(grep '^#' new.lvl)" = "# Second note" ] || fail "an emptied comment line: $(grep '^#' new.lvl)"
close_editor
"$zabrik" --headless --levels pack.zb --keys pack.keys --trace "$work/proof.jsonl" \
  >"$work/proof.out" 2>"$work/proof.err" || fail "the pack's proof: $(cat "$work/proof.err")"
# The figure stands on the exit (column 17, row 9) with every boot taken.
grep '"phase":"play"' "$work/proof.jsonl" | tail -1 |
  grep -q '"player_x":272,"player_y":144,.*"boots_left":-1' ||
  fail "the proof does not end on the exit: $(grep '"phase":"play"' "$work/proof.jsonl" | tail -1)"
grep -q "Exiting to DOS" "$work/proof.out" || fail "the game did not end after the pack"
# The level's own proof, saved beside it, makes zb_levels write a pack's proof too.
[ -s new.keys ] || fail "no new.keys beside the level"
"$zb_levels" compile twice.zb new.lvl new.lvl || fail "zb_levels with the level's proof"
"$zabrik" --headless --levels twice.zb --keys twice.keys --trace "$work/twice.jsonl" \
  >"$work/twice.out" 2>&1 || fail "twice.keys: $(cat "$work/twice.out")"
grep -q '"level_number":2' "$work/twice.jsonl" && grep -q "Exiting to DOS" "$work/twice.out" ||
  fail "zb_levels' pack proof does not play both levels through"

# 2. The exit walled in: the checker takes it, the solver proves it impossible; undo back to the
# empty level gives the empty file again.
open_editor walled.lvl
xdotool key ctrl+s
expect_said "saved walled.lvl"
cp walled.lvl "$work/empty.lvl"
floor_start_boots_exit
choose block_a
click_cell 16 9
click_cell 16 8
expect_said "checker: the level is sound"
xdotool key F5
expect_said "impossible: every way ends after [0-9]* states" 900
# Asked again about the unchanged level, the editor answers at once.
xdotool key F5
expect_said "impossible: every way ends after [0-9]* states (level unchanged)" 50
i=0
while [ $i -lt 12 ]; do xdotool key ctrl+z; sleep 0.05; i=$((i + 1)); done
expect_said_again "checker: no start"
xdotool key ctrl+s
sleep 0.3
cmp walled.lvl "$work/empty.lvl" || fail "undo to the empty level: $(diff walled.lvl "$work/empty.lvl")"
close_editor

# 3. A shipped level saved without a change stays byte for byte.
cp "$shipped" shipped.lvl
open_editor shipped.lvl
xdotool key ctrl+s
expect_said "saved shipped.lvl"
close_editor
cmp shipped.lvl "$shipped" || fail "saved unchanged, $shipped changed"

# 4. The window as the game's settings set it, without options.
mkdir -p "$XDG_CONFIG_HOME/zabrik"
printf '[window]\nscale = 1\naspect = false\n' >"$XDG_CONFIG_HOME/zabrik/zabrik.toml"
window_options=
open_editor shipped.lvl
size=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
[ "$size" = "320x200" ] || fail "zabrik.toml's window of 320x200 opened as $size"
close_editor
grep -qx "$work/game/shipped.lvl" "$XDG_STATE_HOME/zabrik/recent-levels" ||
  fail "no shipped.lvl in the recent levels: $(cat "$XDG_STATE_HOME/zabrik/recent-levels")"

# 5. The window closed with a change unsaved: the first close asks, the second leaves and keeps
# the change. With nothing unsaved one close leaves.
cp "$shipped" closed.lvl
open_editor closed.lvl
"$close_window" --id "$window" || fail "cannot send the close request"
expect_left "a close with nothing unsaved"
open_editor closed.lvl
xdotool key bracketright space
expect_title "closed.lvl* - Zabrik level editor"
"$close_window" --id "$window" || fail "cannot send the close request"
expect_said "unsaved changes: closing the window again within 3 s leaves them in closed.lvl~"
kill -0 "$game_pid" 2>/dev/null || fail "the first close left: $(cat "$out.err")"
"$close_window" --id "$window" || fail "cannot send the second close request"
expect_left "a second close"
grep -q "unsaved changes kept in $work/game/closed.lvl~" "$out" ||
  fail "the second close did not say where the change is: $(tail -3 "$out")"
cmp closed.lvl "$shipped" || fail "the close changed the level itself"
[ -s closed.lvl~ ] || fail "no closed.lvl~"

# 6. Ended by the system (as when the session ends) with a change unsaved: it is kept, and
# the editor says where.
open_editor shipped.lvl
# The next tile, painted at the cursor; K answers once the keys before it are done.
xdotool key bracketright space k
expect_said "no play to keep"
kill -TERM "$game_pid"
wait "$game_pid"
game_pid=
grep -q "unsaved changes kept in $work/game/shipped.lvl~" "$out.err" ||
  fail "a change lost at the end: $(cat "$out.err")"
cmp shipped.lvl "$shipped" || fail "the level itself changed"
[ -s shipped.lvl~ ] || fail "no shipped.lvl~"
echo "editor window passed"
