#!/bin/sh
# The Debian package as a maintainer checks it: built by CPack, its contents and fields,
# lintian without errors, and the unpacked tree playing as an installed one does.
# Usage: debian_package.sh BUILD_DIR PROOF_KEYS
set -eu
build=$1
proof=$2
. "$(dirname "$0")/install_fixture.sh"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$scratch/cpack.log")"
deb=$(ls "$scratch"/package/zabrik_*.deb)
ddeb=$(ls "$scratch"/package/zabrik-dbgsym_*.ddeb) || fail "no -dbgsym package"

dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for path in ./usr/games/zabrik ./usr/games/music ./usr/games/sbsim ./usr/games/zabrik-edit \
    ./usr/games/zb_levels ./usr/share/man/man6/zb_levels.6.gz \
    ./usr/share/bash-completion/completions/zb_levels \
    ./usr/share/zabrik/zbla.pix ./usr/share/zabrik/pal.stp ./usr/share/zabrik/levels.zb \
    ./usr/share/zabrik/setup.zb ./usr/share/zabrik/zabrik.cmf ./usr/share/zabrik/zabrik.mid \
    ./usr/share/zabrik/levels/01-first-steps.lvl ./usr/share/zabrik/levels/12-the-long-way.lvl \
    ./usr/share/applications/org.zabrik.Zabrik.desktop \
    ./usr/share/metainfo/org.zabrik.Zabrik.metainfo.xml \
    ./usr/share/man/man6/zabrik.6.gz ./usr/share/man/man6/zabrik-edit.6.gz \
    ./usr/share/man/man1/music.1.gz \
    ./usr/share/man/man1/sbsim.1.gz ./usr/share/man/man5/zabrik.toml.5.gz \
    ./usr/lib/systemd/user/sbsim.socket ./usr/lib/systemd/user/sbsim.service \
    ./usr/share/applications/org.zabrik.Zabrik.Editor.desktop \
    ./usr/share/doc/zabrik/copyright ./usr/share/doc/zabrik/changelog.Debian.gz \
    ./usr/share/doc/zabrik/README.Debian ./usr/share/doc/zabrik/README.md \
    ./usr/share/doc/zabrik/docs/screens/level.png ./usr/share/lintian/overrides/zabrik \
    ./usr/share/bash-completion/completions/zabrik \
    ./usr/share/bash-completion/completions/zabrik-edit \
    ./usr/share/bash-completion/completions/music \
    ./usr/share/bash-completion/completions/sbsim; do
    grep -qx "$path" "$scratch/contents" || fail "the package lacks $path"
done
for size in 16 32 48 64 128 256; do
    grep -qx "./usr/share/icons/hicolor/${size}x$size/apps/org.zabrik.Zabrik.png" \
        "$scratch/contents" || fail "the package lacks the $size pixel icon"
done
# The programs a player uses and nothing else: no build tool (zb_art, zb_preview...), test or
# benchmark.
[ "$(grep '^\./usr/games/.' "$scratch/contents" | sort | tr '\n' ' ')" = \
    "./usr/games/music ./usr/games/sbsim ./usr/games/zabrik ./usr/games/zabrik-edit ./usr/games/zb_levels " ] ||
    fail "the programs packaged: $(grep '^\./usr/games/.' "$scratch/contents" | tr '\n' ' ')"
! grep -q 'test\|bench' "$scratch/contents" || fail "tests or benchmarks packaged"

[ "$(dpkg-deb -f "$deb" Package)" = zabrik ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0-1 ] || fail "version $(dpkg-deb -f "$deb" Version)"
! dpkg-deb -f "$deb" | grep -q 'example\.org' || fail "a placeholder address in the control file"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "Depends not from dpkg-shlibdeps"
dpkg-deb -f "$deb" Recommends | grep -q 'soundfont' || fail "no sound font recommended"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/user/sbsim.service |
    grep -qx 'ExecStart=/usr/games/sbsim start --foreground' || fail "service runs the wrong program"

# lintian as a sponsor runs it: no error or warning, and at the pedantic level no tag of
# hardening or unneeded sections, on either package.
if command -v lintian >/dev/null; then
    TMPDIR="$scratch" lintian --pedantic -I "$deb" "$ddeb" >"$scratch/lintian" 2>&1 || true
    cat "$scratch/lintian"
    ! grep -q '^[EW]:' "$scratch/lintian" || fail "lintian reports errors or warnings"
    ! grep -q 'hardening-\|binary-has-unneeded-section' "$scratch/lintian" ||
        fail "lintian: the programs are not built as Debian builds them"
else
    echo "lintian not installed: not run (scripts/deps.sh test installs it)"
fi

# The maintainer scripts run by dpkg itself, in a throw-away root (DPKG_ROOT for the helpers):
# the socket enabled at the first installation, and again after a removal; an
# administrator's "disable" kept by an upgrade; nothing left after a purge.
root=$scratch/dpkg-root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
in_root() {
    dpkg --root="$root" --force-script-chrootless --force-depends --log=/dev/null "$@" \
        >"$scratch/dpkg.log" 2>&1 || fail "dpkg $*: $(cat "$scratch/dpkg.log")"
}
wants=$root/etc/systemd/user/sockets.target.wants/sbsim.socket
enabled() {
    [ "$(readlink "$wants")" = /usr/lib/systemd/user/sbsim.socket ]
}
in_root -i "$deb"
enabled || fail "the first installation does not enable sbsim.socket"
in_root -r zabrik
in_root -i "$deb"
enabled || fail "installed again after a removal, sbsim.socket is not enabled"
systemctl --root="$root" --global disable sbsim.socket >/dev/null 2>&1 ||
    fail "systemctl --global disable"
in_root -i "$deb"
[ ! -e "$wants" ] && [ ! -L "$wants" ] || fail "an upgrade enabled what the administrator disabled"
in_root -r zabrik
in_root -P zabrik
[ ! -e "$wants" ] && [ ! -L "$wants" ] || fail "purge left the socket's link"
! find "$root/etc/systemd" "$root/var/lib/systemd" -name 'sbsim*' 2>/dev/null | grep -q . ||
    fail "purge left: $(find "$root/etc/systemd" "$root/var/lib/systemd" -name 'sbsim*')"
in_root -i "$deb"
enabled || fail "installed after a purge, sbsim.socket is not enabled"

dpkg -x "$deb" "$scratch/root"
completes_level "$scratch/root/usr/games/zabrik"
levels_from_shipped_sources "$scratch/root/usr/games" "$scratch/root/usr/share/zabrik/levels"
! grep -rlq 'example\.org' "$scratch/root/usr/share" || fail "a placeholder address in the package"

# Every program's debug symbols, under its build id.
dpkg -x "$ddeb" "$scratch/dbgsym"
for program in zabrik zabrik-edit music sbsim zb_levels; do
    id=$(readelf -n "$scratch/root/usr/games/$program" | sed -n 's/.*Build ID: //p')
    [ -n "$id" ] || fail "$program has no build id"
    [ -s "$scratch/dbgsym/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug" ] ||
        fail "no debug symbols of $program"
done

# The folder compiled in is the package's own, whatever prefix the build was configured with.
mkdir -p "$scratch/alone"
cp "$scratch/root/usr/games/zabrik" "$scratch/alone/"
if [ ! -e /usr/share/zabrik ]; then
    status=0
    play "$scratch/alone/zabrik" >"$scratch/out" 2>&1 || status=$?
    grep -qx "  /usr/share/zabrik/zbla.pix" "$scratch/out" ||
        fail "the package's data folder is not compiled in: $(cat "$scratch/out")"
fi
[ -f "$scratch/home/.config/zabrik/setup.zb" ] || fail "no per-user setup.zb"
echo "Debian package: ok"
