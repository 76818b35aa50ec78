#!/bin/sh
# Every C++ source of the repository is formatted by the repository's .clang-format.
# Exit 77 (skipped) without clang-format or outside a git checkout.
set -u
cd "$1" || exit 1
command -v clang-format >/dev/null 2>&1 || { echo "skipped: no clang-format"; exit 77; }
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null) || { echo "skipped: not a git checkout"; exit 77; }
[ -n "$files" ] || { echo "skipped: no sources"; exit 77; }
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
