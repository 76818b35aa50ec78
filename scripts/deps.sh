#!/bin/sh
# Installs the Debian packages a task needs, or says how to.
# Usage: scripts/deps.sh build|test
set -eu

build_pkgs="cmake g++ make pkg-config libsdl2-dev libpng-dev libadplug-dev libfluidsynth-dev \
libtomlplusplus-dev libsystemd-dev timgm6mb-soundfont console-setup-linux"
# GoogleTest and Google Benchmark only for ZB_BUILD_TESTS and ZB_BUILD_BENCHMARKS; clang and
# its fuzzer runtime for the fuzz targets; help2man for the man pages, and what checks an
# installation and its Debian package (systemd for systemd-socket-activate, util-linux for
# setpriv).
test_pkgs="libgtest-dev libbenchmark-dev xvfb xauth xfonts-base xdotool imagemagick openbox \
openttd-openmsx clang-format clang libclang-rt-14-dev help2man man-db desktop-file-utils \
appstream lintian dpkg-dev systemd util-linux"

case "${1:-build}" in
  build) wanted="$build_pkgs" ;;
  test) wanted="$build_pkgs $test_pkgs" ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

missing=""
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends $missing
else
  echo "These Debian packages are missing. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y$missing" >&2
  exit 1
fi
