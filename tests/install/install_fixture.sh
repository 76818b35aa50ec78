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

# completes_level PROGRAM: the proof of level 1 ($proof) takes the game on to level 2.
completes_level() {
    status=0
    play "$1" --keys "$proof" --ticks 3000 --trace "$scratch/trace" >"$scratch/out" 2>&1 ||
        status=$?
    [ "$status" -eq 124 ] || fail "$1: exit $status: $(cat "$scratch/out")"
    grep -q '"phase":"play","level_number":2' "$scratch/trace" || fail "$1: level 1 not completed"
}
