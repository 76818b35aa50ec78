#!/bin/sh
# Installs what is missing, builds the game and starts it. Arguments go to zabrik.
set -eu
cd "$(dirname "$0")"
scripts/deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
cd build/run
exec ./zabrik "$@"
