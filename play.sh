#!/bin/sh
# Installs what is missing, builds the game and starts it. Arguments go to zabrik.
set -eu
cd "$(dirname "$0")"
scripts/deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build/run
# The game's music plays in the per-user sound driver; install it unless it already runs.
./sbsim start >/dev/null 2>&1 || echo "play.sh: no sound driver; the game plays without music" >&2
exec ./zabrik "$@"
