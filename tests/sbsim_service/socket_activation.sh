#!/bin/sh
# The driver started on demand: under systemd-socket-activate with the service's own command
# line, the first music request starts it and is served; the socket stays systemd's after the
# driver is removed; another user gets nothing. Skips (77) without systemd-socket-activate.
# Usage: socket_activation.sh SBSIM MUSIC DATA_FOLDER
set -eu
sbsim=$1
music=$2
data=$3
command -v systemd-socket-activate >/dev/null || { echo "no systemd-socket-activate"; exit 77; }
scratch=$(mktemp -d)
activator=""
cleanup() {
    [ -z "$activator" ] || kill "$activator" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ ! -f "$scratch/log" ] || cat "$scratch/log" >&2
    exit 1
}

# Programs and music where any user may read them; the runtime folder only this user's.
mkdir -p "$scratch/public" "$scratch/runtime/sbsim"
chmod 755 "$scratch" "$scratch/public"
chmod 700 "$scratch/runtime" "$scratch/runtime/sbsim"
cp "$music" "$data/zabrik.cmf" "$scratch/public/"
export XDG_RUNTIME_DIR="$scratch/runtime"
socket="$XDG_RUNTIME_DIR/sbsim/socket"

# It passes no environment of its own accord; systemd gives a user service this variable.
systemd-socket-activate -l "$socket" -E XDG_RUNTIME_DIR \
    "$sbsim" start --foreground --output null --log "$scratch/log" >"$scratch/service" 2>&1 &
activator=$!
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
[ -S "$socket" ] || fail "systemd-socket-activate does not listen"
[ ! -f "$scratch/log" ] || fail "the driver ran before anyone asked"
# sbsim start leaves the socket to systemd rather than putting a driver of its own there; with
# options it says that they were not applied, and how to have them.
"$sbsim" start | grep -q 'on demand' || fail "sbsim start beside the socket unit"
status=0
"$sbsim" start --output null >"$scratch/start" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "sbsim start OPTIONS beside the socket unit: exit $status"
grep -q 'not applied' "$scratch/start" && grep -q 'systemctl --user stop sbsim.socket' \
    "$scratch/start" || fail "sbsim start OPTIONS beside the socket unit: $(cat "$scratch/start")"
[ ! -f "$scratch/log" ] || fail "the driver ran before anyone asked"

(cd "$scratch/public" && "$scratch/public/music" /debug /play:zabrik) >"$scratch/out" 2>&1
[ ! -s "$scratch/out" ] || fail "music said: $(cat "$scratch/out")"
grep -qi '"file": "zabrik.cmf"' "$scratch/log" || fail "no load in the driver's log"
"$sbsim" status | grep -q . || fail "no status"
[ "$(stat -c %a "$socket")" = 600 ] || fail "socket mode $(stat -c %a "$socket")"

# Another user: nothing reaches the driver, nothing is said.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    lines=$(wc -l <"$scratch/log")
    (cd "$scratch/public" && setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" ./music /debug /play:zabrik.cmf /stop) \
        >"$scratch/other" 2>&1 || true
    [ "$(wc -l <"$scratch/log")" -eq "$lines" ] || fail "another user's request was served"
    ! grep -q 'zabrik' "$scratch/other" || fail "another user got: $(cat "$scratch/other")"
else
    echo "not root (or no setpriv, no user nobody): the other user is not tried"
fi

"$sbsim" stop | grep -q removed || fail "sbsim stop"
wait "$activator" || true
activator=""
[ -S "$socket" ] || fail "the driver removed the socket systemd listens on"

# A driver started by hand, then the socket unit enabled: systemd puts its socket in the
# driver's place. The old driver leaves, the one systemd starts serves, status never says
# "not installed".
rm -f "$socket"
"$sbsim" start --output null --log "$scratch/hand.log" >/dev/null || fail "sbsim start by hand"
hand=""
for p in /proc/[0-9]*; do
    ls -l "$p/fd" 2>/dev/null | grep -q "$scratch/hand.log" && hand=${p#/proc/}
done
[ -n "$hand" ] || fail "the hand-started driver is not found"
systemd-socket-activate -l "$socket" -E XDG_RUNTIME_DIR \
    "$sbsim" start --foreground --output null --log "$scratch/log" >"$scratch/service" 2>&1 &
activator=$!
for _ in $(seq 100); do kill -0 "$hand" 2>/dev/null || break; sleep 0.05; done
! kill -0 "$hand" 2>/dev/null || fail "the driver whose socket was replaced plays on"
status=0
"$sbsim" status >"$scratch/status" || status=$?
[ "$status" -eq 0 ] || fail "status after the socket unit took over: $(cat "$scratch/status")"
(cd "$scratch/public" && "$scratch/public/music" /debug /play:zabrik) >"$scratch/out" 2>&1
[ ! -s "$scratch/out" ] || fail "music said after the take-over: $(cat "$scratch/out")"
grep -qi '"file": "zabrik.cmf"' "$scratch/log" || fail "no load after the take-over"
"$sbsim" stop | grep -q removed || fail "sbsim stop after the take-over"
wait "$activator" || true
activator=""
[ -S "$socket" ] || fail "systemd's socket was removed after the take-over"
echo "socket activation: ok"
