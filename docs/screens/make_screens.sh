#!/bin/sh
# The README's screenshots: the title, the menu, the help screen and the first level, as the
# window shows them by default (three times the size, stretched to 4:3).
#   docs/screens/make_screens.sh build/run
set -eu
run_dir=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
keys=$here/../../tests/shell/screens/reference_keys.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in zbla.pix pal.stp levels.zb; do cp "$run_dir/$f" "$work/"; done
echo 00 > "$work/setup.zb"
cd "$work"
"$run_dir/zabrik" --headless --keys "$keys" --screenshot 145:title.png --screenshot 162:menu.png \
  --screenshot 190:help.png --screenshot 240:level.png >/dev/null
for name in title menu help level; do
  convert "$name.png" -filter point -resize '960x720!' "$here/$name.png"
done
