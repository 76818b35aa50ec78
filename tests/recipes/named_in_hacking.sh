#!/bin/sh
# named_in_hacking.sh HACKING.md BUILD_DIR
# Every program HACKING.md runs from build/ is there after a build, and every target it builds
# there (cmake --build build ... --target T) exists, so its command lines run as written.
hacking=$1 build=$2
status=0
# Folders (a trailing /) are left out: some are made by other builds or by the programs.
for path in $(grep -o 'build/[A-Za-z0-9_./-]*[A-Za-z0-9_/]' "$hacking" | grep -v '/$' | sort -u); do
  if [ ! -e "$build/${path#build/}" ]; then
    echo "HACKING.md names $path, which the build does not make"
    status=1
  fi
done
for target in $(grep -o -- 'cmake --build build [^`]*--target [A-Za-z0-9_]*' "$hacking" |
                sed 's/.*--target //' | sort -u); do
  if ! grep -q "/$target\.dir\$" "$build/CMakeFiles/TargetDirectories.txt"; then
    echo "HACKING.md names the target $target, which the build does not have"
    status=1
  fi
done
exit $status
