#!/bin/sh
# Installs what is missing, builds and runs every test: a normal build, then a sanitizer build.
set -eu
cd "$(dirname "$0")"
scripts/deps.sh test
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZB_WERROR=ON \
  -DZB_BUILD_TESTS=ON -DZB_BUILD_BENCHMARKS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 -LE soak
# The driver's soak on its own, so that its figures show.
build/tests/soak/driver_soak

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZB_SANITIZE=ON -DZB_WERROR=ON \
  -DZB_BUILD_TESTS=ON -DZB_BUILD_BENCHMARKS=ON
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --timeout 300 -LE no-sanitize

