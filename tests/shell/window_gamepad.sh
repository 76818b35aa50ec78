#!/bin/sh
# Gamepad alone: a copy of zabrik with one of SDL's virtual pads plugged in after it started
# goes from the title through the menu's Start game into the first level, walks by the stick,
# jumps, and quits with F10, all by buttons. The keys the window recorded are PC keys, and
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

# The default buttons: a = Up, b = Space, rightshoulder = F10; the d-pad and the stick are
# the arrows. Title, key wait, menu (down and back up on the d-pad), Start game, a walk to the
# right on the stick, a jump, F10.
ZB_VIRTUAL_PAD='500 a
400 b
1000 dpdown
500 dpup
500 b
1500 stick 32767 0
700 stick 0 0
300 a
1000 rightshoulder'
export ZB_VIRTUAL_PAD

cd "$work/game"
"$work/bin/zabrik" --trace "$work/trace.jsonl" --record "$work/record.keys" --verbose \
  >"$work/out" 2>"$work/err" &
game_pid=$!
find_window  # SDL hands pad events only to a window with the focus
i=0
while kill -0 "$game_pid" 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end by the pad's F10: $(tail -3 "$work/record.keys")"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
[ "$(cat "$work/out")" = "$(printf '\n  Exiting to DOS !')" ] || fail "text screen: $(cat "$work/out")"
for phase in title menu play; do
  grep -q "\"phase\":\"$phase\"" "$work/trace.jsonl" || fail "no $phase frame in the trace"
done
# The pad's presses as the game got them: PC keys, each down then up.
keys=$(grep -v '^#' "$work/record.keys" | awk '{print $2, $3}' | tr '\n' ',')
expected='down Up,up Up,down Space,up Space,down Down,up Down,down Up,up Up,down Space,up Space,down Right,up Right,down Up,up Up,down F10,'
[ "$keys" = "$expected" ] || fail "recorded keys: $keys"
"$work/bin/zabrik" --headless --keys "$work/record.keys" --trace "$work/replay.jsonl" \
  >"$work/replay.out" 2>"$work/replay.err" || fail "replay: $(cat "$work/replay.err")"
cmp -s "$work/trace.jsonl" "$work/replay.jsonl" ||
  fail "the replayed trace differs: $(diff "$work/trace.jsonl" "$work/replay.jsonl" | head -5)"
echo "gamepad walk passed"
