#!/bin/sh
# play.sh when the build fails: the compiler's error and where the whole log is, never a
# complaint about play.sh's own bookkeeping. Runs a copy of play.sh on a tiny broken project.
# Usage: play_script.sh PLAY_SH
set -eu
play=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
mkdir -p "$scratch/tree/scripts"
cp "$play" "$scratch/tree/play.sh"
printf '#!/bin/sh\nexit 0\n' >"$scratch/tree/scripts/deps.sh"
chmod +x "$scratch/tree/scripts/deps.sh"
cat >"$scratch/tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(broken CXX)
add_executable(player broken.cpp)
CMAKE
printf 'int main() { return undeclared_name; }\n' >"$scratch/tree/broken.cpp"

status=0
sh "$scratch/tree/play.sh" >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
[ "$status" -ne 0 ] || fail "play.sh succeeded on a broken build"
grep -q "broken.cpp:1:.*undeclared_name" "$scratch/err" || fail "no compiler error: $(cat "$scratch/err")"
grep -q "building failed (the whole log: $scratch/tree/build/play.log)" "$scratch/err" ||
    fail "no log named: $(cat "$scratch/err")"
! grep -q "play.status" "$scratch/err" || fail "play.sh lost its status: $(cat "$scratch/err")"
[ ! -e "$scratch/tree/build/play.status" ] || fail "play.status left behind"
echo "play.sh on a failed build: ok"
