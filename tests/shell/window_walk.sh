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

# Waits until the window shows the reference, within `allowed` differing pixels (the menu's
# walking cursor and the level's sparkle keep moving).
expect_screen() {
  name=$1 allowed=$2
  i=0
  while [ $i -lt 40 ]; do
    import -window "$window" "$work/shot.png" 2>/dev/null &&
      convert "$work/shot.png" -filter point -resize '320x200!' "$work/$name.png" &&
      differ=$(compare -metric AE "$work/$name.png" "$screens/$name.png" null: 2>&1) &&
      [ "${differ%%.*}" -le "$allowed" ] && { echo "$name: $differ pixels differ"; return 0; }
    # compare exits 1 when the pictures differ; the count is still printed
    differ=${differ:-?}
    sleep 0.25
    i=$((i + 1))
  done
  cp "$work/shot.png" "/tmp/window_walk_$name.png" 2>/dev/null
  fail "$name: $differ pixels differ from $screens/$name.png (window kept in /tmp/window_walk_$name.png)"
}

press a                # the title finishes without its delays
expect_screen title 0
press Return           # ends the key wait
expect_screen menu 300
press Down
sleep 1.5
press space
expect_screen help 0
press Return
sleep 1.5
press space
expect_screen level 640
press F10

wait_for_game 50
expect_orderly_end
expected_music=$(printf '/play:zabrik.cmf /repeat:-1 /tempo:110\n/stop')
[ "$(cat "$work/music.log")" = "$expected_music" ] || fail "music calls: $(cat "$work/music.log")"
# A player's recording replays to the same game, frame by frame.
expect_replay "$work/record.keys"
echo "window walk passed"
