#!/bin/sh
# Installs what is missing, builds what a player needs and starts the game in build/run/.
# Arguments go to zabrik. The settings in build/run/setup.zb are the player's: never replaced.
# ./play.sh --web [PORT] builds the page instead and serves it on http://127.0.0.1:8000/.
set -eu
cd "$(dirname "$0")"
scripts/deps.sh build
jobs="$(nproc)"
log=build/play.log
mkdir -p build

# Runs a build step with its output in $log and one line of progress; a failure shows it all.
step() {
    what=$1
    shift
    status_file=build/play.status
    errors='(error|Error)( |:)'
    tty=0
    [ -t 2 ] && tty=1
    # Under set -e a failing step would end the left side before it wrote its status.
    { status=0; "$@" 2>&1 || status=$?; echo "$status" >"$status_file"; } | awk -v what="$what" -v logfile="$log" -v tty=$tty '
        { print > logfile }
        tty && match($0, /^\[ *[0-9]+%\]/) {
            printf "\rplay.sh: %s %s ", what, substr($0, RSTART + 1, RLENGTH - 2) > "/dev/stderr"
        }
        END { if (tty) printf "\r\033[K" > "/dev/stderr" }'
    status=$(cat "$status_file")
    rm -f "$status_file"
    if [ "$status" -ne 0 ]; then
        # The compiler's (or cmake's) errors, else the end of the log.
        if grep -q -E "$errors" "$log"; then
            grep -E -A4 "$errors" "$log" | head -n 60 >&2
        else
            tail -n 30 "$log" >&2
        fi
        echo "play.sh: $what failed (the whole log: $PWD/$log)" >&2
        exit "$status"
    fi
}

# A build folder already set up (by test.sh, say) keeps its settings; a new one gets only what
# a player needs: no tests, no benchmarks.
if [ ! -f build/CMakeCache.txt ]; then
    step configuring cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZB_BUILD_TESTS=OFF \
        -DZB_BUILD_BENCHMARKS=OFF
fi
if [ "${1:-}" = "--web" ]; then
    # The page, served from build/web/page: static files, which any web server can host.
    shift
    scripts/deps.sh web
    step configuring cmake -S . -B build  # finds emscripten if it came just now
    step building-the-page cmake --build build --target web
    exec node web/serve.mjs build/web/page "${1:-8000}"
fi
step building cmake --build build -j"$jobs" --target player

cd build/run
# The game's music plays in the per-user sound driver; install it unless it already runs.
./sbsim start >/dev/null 2>&1 || echo "play.sh: no sound driver; the game plays without music" >&2
exec ./zabrik "$@"
