#!/bin/sh
# Installs the Debian packages a task needs, or says how to.
# Usage: scripts/deps.sh build|test|web...
set -eu

build_pkgs="cmake g++ make pkg-config libsdl2-dev libpng-dev libadplug-dev libfluidsynth-dev \
libtomlplusplus-dev libsystemd-dev timgm6mb-soundfont console-setup-linux help2man dpkg-dev"
# GoogleTest and Google Benchmark only for ZB_BUILD_TESTS and ZB_BUILD_BENCHMARKS; clang and
# its fuzzer runtime for the fuzz targets; and what checks an installation and its Debian
# package (systemd for systemd-socket-activate, util-linux for setpriv). help2man (the man
# pages) and dpkg-dev (the hardening flags, the package) belong to every build.
test_pkgs="libgtest-dev libbenchmark-dev xvfb xauth xfonts-base xdotool imagemagick openbox \
libxfixes-dev openttd-openmsx clang-format clang libclang-rt-14-dev man-db desktop-file-utils \
appstream lintian systemd util-linux bash-completion"
# The page (the `web` target, ./play.sh --web) and its tests in headless Chromium; npm installs
# the test driver from package-lock.json.
web_pkgs="emscripten node-acorn nodejs chromium dpkg-dev"

wanted=""
for set in "${@:-build}"; do
  case "$set" in
    build) wanted="$wanted $build_pkgs" ;;
    test) wanted="$wanted $build_pkgs $test_pkgs" ;;
    web) wanted="$wanted $web_pkgs" ;;
    *) echo "usage: $0 build|test|web..." >&2; exit 2 ;;
  esac
done

missing=""
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
# Node.js from elsewhere than Debian may bring its own npm, which Debian's would conflict with.
case " $wanted " in
  *" nodejs "*) command -v npm >/dev/null 2>&1 || missing="$missing npm" ;;
esac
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
