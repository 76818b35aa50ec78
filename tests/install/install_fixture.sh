# Sourced by the install checks, which set $proof: a scratch folder removed at the end, and
# runs of an installed game from an unrelated folder with a home of its own.
scratch=$(mktemp -d)
proof=$(cd "$(dirname "$proof")" && pwd)/$(basename "$proof")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# play PROGRAM ARGS...: the game headless from $scratch/elsewhere, HOME in $scratch/home and
# a runtime folder of its own, so that its music reaches no driver that runs here.
play() {
    program=$1
    shift
    mkdir -p "$scratch/elsewhere" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    (cd "$scratch/elsewhere" &&
        env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u ZABRIK_DATA_PATH HOME="$scratch/home" \
            XDG_RUNTIME_DIR="$scratch/runtime" "$program" --headless "$@")
}

# levels_from_shipped_sources PROGRAM_DIR LEVEL_DIR: zb_levels makes a pack of two shipped
# level sources from an unrelated folder, which the game plays; with a proof beside the first
# source it writes the pack's proof, played through on the installed data.
levels_from_shipped_sources() {
    mkdir -p "$scratch/maker"
    cp "$2/01-first-steps.lvl" "$2/02-stairs.lvl" "$scratch/maker/"
    (cd "$scratch/maker" && "$1/zb_levels" compile two.zb 01-first-steps.lvl 02-stairs.lvl) ||
        fail "zb_levels cannot compile the shipped sources"
    (cd "$scratch/maker" && "$1/zb_levels" check two.zb) || fail "zb_levels check two.zb"
    [ ! -e "$scratch/maker/two.keys" ] || fail "a pack's proof without the levels' proofs"
    play "$1/zabrik" --levels "$scratch/maker/two.zb" --keys "$proof" --ticks 3000 \
        --trace "$scratch/trace" >"$scratch/out" 2>&1 || true
    grep -q '"phase":"play","level_number":2' "$scratch/trace" ||
        fail "the game does not play the pack zb_levels made: $(cat "$scratch/out")"
    # The level's proof: the game's proof of level 1 from the level's first frame.
    start=$(sed -n 's/^# level 1 from tick \([0-9]*\)$/\1/p' "$proof")
    awk -v start="$start" '/^[0-9]/ && $1 > start { $1 -= start; print }' "$proof" \
        >"$scratch/maker/01-first-steps.keys"
    (cd "$scratch/maker" && "$1/zb_levels" compile one.zb 01-first-steps.lvl) >"$scratch/out" 2>&1 ||
        fail "zb_levels with a level's proof: $(cat "$scratch/out")"
    play "$1/zabrik" --levels "$scratch/maker/one.zb" --keys "$scratch/maker/one.keys" \
        >"$scratch/out" 2>&1 || fail "the pack's proof zb_levels wrote: $(cat "$scratch/out")"
    grep -q "Exiting to DOS" "$scratch/out" || fail "the pack's proof does not end the game"
}

# completes_level PROGRAM: the proof of level 1 ($proof) takes the game on to level 2.
completes_level() {
    status=0
    play "$1" --keys "$proof" --ticks 3000 --trace "$scratch/trace" >"$scratch/out" 2>&1 ||
        status=$?
    [ "$status" -eq 124 ] || fail "$1: exit $status: $(cat "$scratch/out")"
    grep -q '"phase":"play","level_number":2' "$scratch/trace" || fail "$1: level 1 not completed"
}
