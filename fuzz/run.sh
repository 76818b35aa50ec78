#!/bin/sh
# Runs fuzz targets over their seed corpus for FUZZ_SECONDS seconds each (60 unless set),
# FUZZ_JOBS at a time (2 unless set). New inputs go to a scratch folder, not into the corpus;
# a crash leaves its input in FUZZ_ARTIFACTS (PROGRAM_FOLDER/artifacts unless set) and fails
# the run.
# Usage: fuzz/run.sh PROGRAM_FOLDER TARGET...
#        fuzz/run.sh --replay PROGRAM_FOLDER TARGET   (each seed once, for a build without
#        libFuzzer, whose targets take folders and files to replay)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"

# Seeds that live in the source tree are read where they are.
sources_of() {
    case "$1" in
        level_source | level_document) echo "$here/../data/levels" ;;
        tune) echo "$here/../data/music" ;;
        key_script) echo "$here/../tests/play/proofs" ;;
    esac
}

seeds_of() {
    seeds="$(sources_of "$1")"
    [ -d "$here/corpus/$1" ] && seeds="$here/corpus/$1 $seeds"
    echo "$seeds"
}

if [ "$1" = "--replay" ]; then
    exec "$2/${3}_fuzz" $(seeds_of "$3")
fi

bin="$1"
shift
seconds="${FUZZ_SECONDS:-60}"
jobs="${FUZZ_JOBS:-2}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/zbfuzz-run-XXXXXX")"
artifacts="${FUZZ_ARTIFACTS:-$bin/artifacts}"
mkdir -p "$artifacts"
artifacts="$(cd "$artifacts" && pwd)"  # the targets that read fixed names work in a folder of their own
trap 'rm -rf "$scratch"' EXIT

run_one() {
    name="$1"
    mkdir -p "$scratch/new/$name"
    seeds="$(seeds_of "$name")"
    # Memory and time per input are bounded, so a reader that runs away is a finding.
    if ASAN_OPTIONS=detect_leaks=0 "$bin/${name}_fuzz" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$artifacts/${name}-" "$scratch/new/$name" $seeds \
        >"$scratch/$name.log" 2>&1; then
        runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log")"
        echo "fuzz $name: clean, $runs runs in ${seconds}s"
    else
        echo "fuzz $name: FAILED (input in $artifacts)"
        tail -n 40 "$scratch/$name.log"
        return 1
    fi
}

status=0
running=0
pids=""
for name in "$@"; do
    run_one "$name" &
    pids="$pids $!"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        for pid in $pids; do wait "$pid" || status=1; done
        pids=""
        running=0
    fi
done
for pid in $pids; do wait "$pid" || status=1; done
exit $status
