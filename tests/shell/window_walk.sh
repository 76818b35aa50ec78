#!/bin/sh
# The window device for real: zabrik in an Xvfb window at its default size, keys sent with
# xdotool from the title through the menu and the help screen into the first level and out
# with F10. Each screen, scaled back to 320 x 200, is compared with a stored reference, and the
# keys the window recorded replay headless to the same trace.
#   window_walk.sh ZABRIK RUN_DIR SCREENS_DIR
# Exit 77 (skipped) when no X server can start.
set -u
zabrik=$(realpath "$1")
run_dir=$(realpath "$2")
screens=$(realpath "$3")
. "$(dirname "$0")/window_fixture.sh"
need_tools Xvfb xdotool import convert compare
start_x_server
make_game_copy "$zabrik" "$run_dir"

cd "$work/game"
"$work/bin/zabrik" --trace "$work/trace.jsonl" --record "$work/record.keys" --verbose \
  >"$work/out" 2>"$work/err" &
game_pid=$!

find_window

# Whether the window shows the reference within `allowed` differing pixels (the menu's walking
# cursor and the level's sparkle keep moving), looking `tries` times a quarter second apart.
shows_screen() {
  name=$1 allowed=$2 tries=$3
  i=0
  while [ $i -lt "$tries" ]; do
    import -window "$window" "$work/shot.png" 2>/dev/null &&
      convert "$work/shot.png" -filter point -resize '320x200!' "$work/$name.png" &&
      differ=$(compare -metric AE "$work/$name.png" "$screens/$name.png" null: 2>&1) &&
      [ "${differ%%.*}" -le "$allowed" ] && { echo "$name: $differ pixels differ"; return 0; }
    # compare exits 1 when the pictures differ; the count is still printed
    differ=${differ:-?}
    sleep 0.25
    i=$((i + 1))
  done
  return 1
}

not_shown() {
  cp "$work/shot.png" "/tmp/window_walk_$1.png" 2>/dev/null
  fail "$1: $differ pixels differ from $screens/$1.png (window kept in /tmp/window_walk_$1.png)"
}

# Waits until the window shows the reference, for ten seconds at most.
expect_screen() {
  shows_screen "$1" "$2" 40 || not_shown "$1"
}

# Presses KEY until the window shows the reference: Space acts only once the gliding cursor
# rests on an item, whenever that is on a loaded machine.
press_until() {
  key=$1 name=$2 allowed=$3
  n=0
  while [ $n -lt 15 ]; do
    press "$key"
    shows_screen "$name" "$allowed" 2 && return 0
    n=$((n + 1))
  done
  not_shown "$name"
}

press a                # the title finishes without its delays
expect_screen title 0
press Return           # ends the key wait
expect_screen menu 300
press Down             # the cursor glides down to "Quick help"
press_until space help 0
press Return           # back in the menu, the cursor glides up to "Start game"
press_until space level 640
press F10

wait_for_game 50
expect_orderly_end
expected_music=$(printf '/play:zabrik.cmf /repeat:-1 /tempo:110\n/stop')
[ "$(cat "$work/music.log")" = "$expected_music" ] || fail "music calls: $(cat "$work/music.log")"
# A player's recording replays to the same game, frame by frame.
expect_replay "$work/record.keys"
echo "window walk passed"
