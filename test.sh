#!/bin/sh
# Installs what is missing, builds and runs every test: a normal build, then a sanitizer build,
# then, where clang is installed, a short run of every fuzz target over its corpus.
set -eu
cd "$(dirname "$0")"
scripts/deps.sh test web
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZB_WERROR=ON \
  -DZB_BUILD_TESTS=ON -DZB_BUILD_BENCHMARKS=ON -DZB_WEB_JOBS="$jobs"
cmake --build build -j"$jobs"
# What the page's tests drive Chromium with and its MIDI synthesizer, then the page, from this
# build's data.
npm ci --no-audit --no-fund --loglevel=error
cmake --build build --target web
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 -LE soak
# The driver's soak on its own, so that its figures show.
build/tests/soak/driver_soak

# ./play.sh leaves the player's settings alone: an edit of build/run/setup.zb survives a run.
# Its driver runs in a runtime folder of its own and is removed after.
runtime=$(mktemp -d)
chmod 700 "$runtime"
cp build/run/setup.zb "$runtime/kept.zb"
printf '01\r\n' >build/run/setup.zb
status=0
XDG_RUNTIME_DIR="$runtime" ./play.sh --headless --ticks 5 >/dev/null 2>&1 || status=$?
XDG_RUNTIME_DIR="$runtime" build/run/sbsim stop >/dev/null
edited=$(od -c build/run/setup.zb)
cp "$runtime/kept.zb" build/run/setup.zb
rm -rf "$runtime"
if [ "$status" -ne 124 ] || [ "$edited" != "$(printf '01\r\n' | od -c)" ]; then
  echo "test.sh: ./play.sh (exit $status) did not keep the edited build/run/setup.zb" >&2
  exit 1
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZB_SANITIZE=ON -DZB_WERROR=ON \
  -DZB_BUILD_TESTS=ON -DZB_BUILD_BENCHMARKS=ON
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --timeout 300 -LE no-sanitize

if command -v clang++ >/dev/null 2>&1; then
  # Only the fuzz targets and the libraries they need; a few seconds each is a regression run
  # over the corpus (`cmake --build build-fuzz --target fuzz` runs them for longer).
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZB_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZB_FUZZ=ON \
    -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCHMARKS=OFF
  cmake --build build-fuzz -j"$jobs" --target fuzz_targets
  FUZZ_SECONDS=3 FUZZ_JOBS="$jobs" cmake --build build-fuzz --target fuzz
fi
