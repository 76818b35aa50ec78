#!/bin/sh
# Writes the reference screens of the window test from a headless run on the build's data:
#   tests/shell/screens/make_references.sh build/run/zabrik build/run
# Rerun it when the art, the palette or the first level change, and look at the pictures.
set -eu
zabrik=$(realpath "$1")
run_dir=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in zbla.pix pal.stp levels.zb; do cp "$run_dir/$f" "$work/"; done
echo 00 > "$work/setup.zb"
cd "$work"
"$zabrik" --headless --keys "$here/reference_keys.txt" \
  --screenshot 145:"$here/title.png" --screenshot 162:"$here/menu.png" \
  --screenshot 190:"$here/help.png" --screenshot 240:"$here/level.png" >/dev/null
