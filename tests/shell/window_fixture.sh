# Shared by the window tests (sourced): a private X server, and a private copy of the game
# beside a music program that only records its arguments in $work/music.log.
#   need_tools TOOL...   exit 77 (skipped) when one of them is missing
#   start_x_server       exports DISPLAY and an empty XDG_CONFIG_HOME, or exits 77 when no X
#                        server starts
#   make_game_copy Z R   $work/bin/zabrik (copy of Z), $work/bin/music, $work/game with the
#                        data files of run directory R and music and the score on
#   find_window          sets $window to the game's window, or fails
#   press KEY            held a little longer than a frame, so the game's port sees it down
#   wait_for_game N      waits up to N tenths of a second for $game_pid to end; sets $status
#   expect_orderly_end   exit status 0, the exit text, and title, menu and play frames in
#                        $work/trace.jsonl
#   expect_replay KEYS [OPTION]...
#                        KEYS replayed headless (with the options) gives $work/trace.jsonl
#   fail MESSAGE
# Sets $work (removed at exit); kills $game_pid and the X server at exit.

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: no $tool"; exit 77; }
  done
}

start_x_server() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  i=0
  while [ ! -s "$work/display" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  [ -s "$work/display" ] || { echo "skipped: Xvfb did not start"; exit 77; }
  DISPLAY=:$(cat "$work/display")
  # Settings of the test's own, so that no player's settings change it.
  XDG_CONFIG_HOME=$work/config
  export DISPLAY XDG_CONFIG_HOME
}

make_game_copy() {
  mkdir -p "$work/bin" "$work/game"
  cp "$1" "$work/bin/zabrik"
  printf '#!/bin/sh\necho "$*" >> %s/music.log\n' "$work" > "$work/bin/music"
  chmod +x "$work/bin/music"
  for f in zbla.pix pal.stp levels.zb; do cp "$2/$f" "$work/game/"; done
  echo 11zabrik.cmf > "$work/game/setup.zb"
}

find_window() {
  window=
  i=0
  while [ -z "$window" ] && [ $i -lt 50 ]; do
    sleep 0.1
    window=$(xdotool search --name '^Zabrik$' 2>/dev/null | head -1)
    i=$((i + 1))
  done
  [ -n "$window" ] || fail "no window"
  # The class its launcher names (StartupWMClass), so the desktop ties the window to it.
  xdotool search --classname '^zabrik$' 2>/dev/null | grep -qx "$window" ||
    fail "the game's window class is not zabrik"
  xdotool windowfocus --sync "$window"
}

wait_for_game() {
  i=0
  while kill -0 "$game_pid" 2>/dev/null && [ $i -lt "$1" ]; do sleep 0.1; i=$((i + 1)); done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not end"
  wait "$game_pid"
  status=$?
  game_pid=
}

expect_orderly_end() {
  [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
  [ "$(cat "$work/out")" = "$(printf '\n  Exiting to DOS !')" ] || fail "text screen: $(cat "$work/out")"
  for phase in title menu play; do
    grep -q "\"phase\":\"$phase\"" "$work/trace.jsonl" || fail "no $phase frame in the trace"
  done
}

expect_replay() {
  keys=$1
  shift
  "$work/bin/zabrik" --headless --keys "$keys" "$@" --trace "$work/replay.jsonl" \
    >"$work/replay.out" 2>"$work/replay.err"
  cmp -s "$work/trace.jsonl" "$work/replay.jsonl" ||
    fail "the replayed trace differs: $(cat "$work/replay.err"; diff "$work/trace.jsonl" "$work/replay.jsonl" | head -5)"
}

press() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}
