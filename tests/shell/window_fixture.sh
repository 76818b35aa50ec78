# Shared by the window tests (sourced): a private X server, and a private copy of the game
# beside a music program that only records its arguments in $work/music.log.
#   need_tools TOOL...   exit 77 (skipped) when one of them is missing
#   start_x_server       exports DISPLAY and an empty XDG_CONFIG_HOME, or exits 77 when no X
#                        server starts
#   make_game_copy Z R   $work/bin/zabrik (copy of Z), $work/bin/music, $work/game with the
#                        data files of run directory R and music and the score on
#   find_window          sets $window to the game's window, or fails
#   press KEY            held a little longer than a frame, so the game's port sees it down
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
  xdotool windowfocus --sync "$window"
}

press() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}
