#!/bin/sh
# zabrik-edit's command line without a window: levels it cannot use end it with a reason,
# never an abort.
#   editor_cli.sh ZABRIK_EDIT
set -u
edit=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

# Runs the editor on $1 and expects exit status 1 and $2 in what it says.
expect_refusal() {
  DISPLAY= "$edit" "$1" >out 2>err
  status=$?
  [ $status -eq 1 ] || fail "$1: exit status $status: $(cat err)"
  grep -q "$2" err || fail "$1: said $(cat err), not '$2'"
}

ln -s loop loop
expect_refusal loop/level.lvl "cannot read .*loop/level.lvl: Too many levels of symbolic links"
long=$(printf '%0300d' 0)
expect_refusal "$long.lvl" "cannot read .*: File name too long"
echo "editor command line passed"
