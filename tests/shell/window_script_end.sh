#!/bin/sh
# A key script replayed in the window that ends with Right held: at the step after its last
# key, Right goes up (and is recorded so), the figure stops, and play is the player's again.
# Headless, where a run ends with its script, the same script walks on as before.
#   window_script_end.sh ZABRIK RUN_DIR
# Exit 77 (skipped) when no X server can start.
set -u
zabrik=$(realpath "$1")
run_dir=$(realpath "$2")
. "$(dirname "$0")/window_fixture.sh"
need_tools Xvfb xdotool
start_x_server
make_game_copy "$zabrik" "$run_dir"

printf '5 tap A\n20 tap Enter\n40 tap Space\n60 down Right\n' >"$work/walk.keys"
cd "$work/game"
"$work/bin/zabrik" --keys "$work/walk.keys" --ticks 110 --trace "$work/trace.jsonl" \
  --record "$work/record.keys" >"$work/out" 2>"$work/err" &
game_pid=$!
wait_for_game 150
[ "$status" -eq 124 ] || fail "exit status $status (not the tick limit): $(cat "$work/err")"

[ "$(tail -1 "$work/record.keys")" = "61 up Right" ] ||
  fail "the record does not end with Right released: $(tail -2 "$work/record.keys")"
# player_x and walk_speed of each play frame, by tick.
frames() { grep '"phase":"play"' "$1" | sed 's/.*"tick":\([0-9]*\).*"player_x":\([0-9.-]*\).*"walk_speed":\([0-9.-]*\).*/\1 \2 \3/'; }
frames "$work/trace.jsonl" >"$work/window.frames"
# From the release on the figure slows down and stands still well before the run ends.
still=$(awk '$1 >= 61 && $3 == 0 { print $2; exit }' "$work/window.frames")
[ -n "$still" ] || fail "the figure never stopped: $(tail -3 "$work/window.frames")"
moved=$(awk -v x="$still" '$1 >= 80 && $2 != x' "$work/window.frames" | head -1)
[ -z "$moved" ] || fail "the figure stopped at $still but walks on: $moved"
# The record replays headless to the window's trace.
expect_replay "$work/record.keys" --ticks 110
# Headless, the script alone holds Right to the end, as it always did.
"$work/bin/zabrik" --headless --keys "$work/walk.keys" --ticks 110 --trace "$work/headless.jsonl" \
  >/dev/null 2>&1
frames "$work/headless.jsonl" >"$work/headless.frames"
awk '$1 == 85 && $3 > 0 { found = 1 } END { exit !found }' "$work/headless.frames" ||
  fail "headless, the figure should still walk at tick 85: $(grep '^85 ' "$work/headless.frames")"
echo "script end passed: the figure stood still at x $still"
