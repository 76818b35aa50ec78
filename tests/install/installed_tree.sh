#!/bin/sh
# An installed tree as a player meets it: `cmake --install` into a scratch prefix, the game
# run from an unrelated folder with a home of its own, the same tree moved elsewhere, the
# launcher, metadata and man pages checked with the desktop's own validators, and a start
# without the data.
# Usage: installed_tree.sh BUILD_DIR PROOF_KEYS
set -eu
build=$1
proof=$2
. "$(dirname "$0")/install_fixture.sh"

cmake --install "$build" --prefix "$scratch/stage" >/dev/null
completes_level "$scratch/stage/bin/zabrik"
setup="$scratch/home/.config/zabrik/setup.zb"
[ -f "$setup" ] || fail "no per-user setup.zb"
cmp -s "$setup" "$scratch/stage/share/zabrik/setup.zb" || fail "setup.zb is not the default"
grep -q '"command":"music /play:zabrik.cmf' "$scratch/trace" || fail "music not started"

# The player's edit (music off) is kept by the next run and acted on.
printf '01\r\n' >"$setup"
completes_level "$scratch/stage/bin/zabrik"
[ "$(cat "$setup")" = "$(printf '01\r\n')" ] || fail "the edited setup.zb was replaced"
! grep -q '"command":"music /play' "$scratch/trace" || fail "music started after it was turned off"

# Relocatable: the same tree under another name still finds its data.
mv "$scratch/stage" "$scratch/moved"
rm -rf "$scratch/home"
completes_level "$scratch/moved/bin/zabrik"

# What the desktop reads.
desktop-file-validate "$scratch"/moved/share/applications/*.desktop || fail "desktop file"
appstreamcli validate --no-net "$scratch"/moved/share/metainfo/*.metainfo.xml >"$scratch/as" 2>&1 ||
    fail "metainfo: $(cat "$scratch/as")"
for size in 16 32 48 64 128 256; do
    [ -f "$scratch/moved/share/icons/hicolor/${size}x$size/apps/org.zabrik.Zabrik.png" ] ||
        fail "no $size pixel icon"
done
# Every page has the sections a reader looks for, names no program the package lacks (the
# build's own tools), and the game's page lists the playing keys.
for page in man1/music.1.gz man1/sbsim.1.gz man6/zabrik.6.gz man6/zabrik-edit.6.gz \
    man6/zb_levels.6.gz man5/zabrik.toml.5.gz; do
    file="$scratch/moved/share/man/$page"
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    case $page in
    man5/*) ;;
    *)
        MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q -- '--version' ||
            fail "$page: not made from the program's help"
        ;;
    esac
    zcat "$file" | sed -n 's/^\.SH "*\([^"]*\)"*$/\1/p' >"$scratch/sections"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "SEE ALSO"; do
        grep -qx "$section" "$scratch/sections" || fail "$page has no $section section"
    done
    ! zcat "$file" | grep -q 'zb_art\|zb_preview\|zb_solve\|_music\|xdg-user-dir' ||
        fail "$page names a program not installed"
done
MANWIDTH=80 man -l "$scratch/moved/share/man/man6/zabrik.6.gz" 2>/dev/null |
    sed -n '/^KEYS/,/^[A-Z]/p' >"$scratch/keys"
for key in Left Right Up Esc F10 Alt+Enter F12; do
    grep -q "$key" "$scratch/keys" || fail "zabrik(6) does not list the key $key"
done

# Without its data the game says what it missed and where it looked, before any window.
rm -rf "$scratch/moved/share/zabrik"
status=0
(cd "$scratch/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" \
    "$scratch/moved/bin/zabrik" >"$scratch/out" 2>"$scratch/err") || status=$?
[ "$status" -eq 1 ] || fail "exit $status without data: $(cat "$scratch/err")"
for place in "$scratch/elsewhere/zbla.pix" "$scratch/moved/share/zabrik/zbla.pix"; do
    grep -qx "  $place" "$scratch/err" || fail "$place not named: $(cat "$scratch/err")"
done
grep -q "^zabrik: cannot find zbla.pix; looked for:" "$scratch/err" || fail "$(cat "$scratch/err")"
! grep -q "window" "$scratch/err" || fail "a window was tried: $(cat "$scratch/err")"
[ ! -s "$scratch/out" ] || fail "output without data: $(cat "$scratch/out")"
echo "installed tree: ok"
