#!/bin/sh
# Closing the window, in the menu and in play, leaves the game the orderly way: the exit text,
# the stop command, exit status 0.
#   window_close.sh ZABRIK RUN_DIR CLOSE_WINDOW
# Exit 77 (skipped) when no X server can start.
set -u
zabrik=$(realpath "$1")
run_dir=$(realpath "$2")
close_window=$(realpath "$3")
. "$(dirname "$0")/window_fixture.sh"
need_tools Xvfb xdotool
start_x_server
make_game_copy "$zabrik" "$run_dir"

# $1: where to close ("menu" or "play"); the keys that lead there.
close_in() {
  where=$1
  rm -f "$work/music.log"
  cd "$work/game"
  "$work/bin/zabrik" --trace "$work/trace.jsonl" >"$work/out" 2>"$work/err" &
  game_pid=$!
  find_window
  press a
  sleep 0.3
  press Return
  sleep 1
  if [ "$where" = play ]; then
    press space
    sleep 1
  fi
  "$close_window" Zabrik || fail "$where: cannot send the close request"
  i=0
  while kill -0 "$game_pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  kill -0 "$game_pid" 2>/dev/null && fail "$where: the game did not end"
  wait "$game_pid"
  status=$?
  game_pid=
  [ "$status" -eq 0 ] || fail "$where: exit status $status: $(cat "$work/err")"
  [ "$(cat "$work/out")" = "$(printf '\n  Exiting to DOS !')" ] ||
    fail "$where: text screen: $(cat "$work/out")"
  tail -1 "$work/music.log" | grep -qx '/stop' || fail "$where: no stop command"
  # The last frame before the close was one of the screen it was meant to close on.
  last=$(grep -v '"phase":"command"' "$work/trace.jsonl" | tail -1)
  case "$last" in *"\"phase\":\"$where\""*) ;; *) fail "$where: last frame was $last" ;; esac
  echo "$where: closed the orderly way"
}

close_in menu
close_in play
