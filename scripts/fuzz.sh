#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a while, starting from its
# seed files and kept findings; prints the runs and the findings per target.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS (default 60) is the time of each target. FUZZ_BUILD (default
# build/fuzz-clang) is the build folder, FUZZ_JOBS (default 1) how many
# targets run at the same time. A target that finds something is started
# again for the rest of its time; each finding's input is left in
# $FUZZ_BUILD/findings/<target>/. The working corpus grows in
# $FUZZ_BUILD/work/<target>/ and is kept between runs.
set -eu

SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD:-$ROOT/build/fuzz-clang}
# The targets work in a folder of their own: every path they get is absolute.
mkdir -p "$BUILD"
BUILD=$(cd "$BUILD" && pwd)
JOBS=${FUZZ_JOBS:-1}
CXX_FLAGS="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"

# Inputs that crashed, leaked, hung or ran out of memory (slow inputs are
# reported by libFuzzer too, but are not findings).
count_findings() {
    ls "$1" | grep -cE '^(crash|leak|timeout|oom)-' || true
}

# Runs one target for SECONDS_EACH seconds; writes "runs findings" to
# $BUILD/results/<target>.
run_target() {
    name=$1
    work="$BUILD/work/$name"
    findings="$BUILD/findings/$name"
    log="$BUILD/logs/$name.log"
    mkdir -p "$work" "$findings" "$BUILD/logs" "$BUILD/results"
    : >"$log"
    seeds=""
    for folder in "$ROOT/fuzz/corpus/$name" "$ROOT/fuzz/regressions/$name"; do
        [ -d "$folder" ] && seeds="$seeds $folder"
    done
    start=$(date +%s)
    runs=0
    found=0
    while :; do
        left=$((SECONDS_EACH - ($(date +%s) - start)))
        [ "$left" -gt 0 ] || break
        before=$(count_findings "$findings")
        # shellcheck disable=SC2086
        "$BUILD/fuzz/fuzz_$name" -max_total_time="$left" -timeout=20 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$findings/" "$work" $seeds >>"$log" 2>&1 || true
        after=$(count_findings "$findings")
        found=$((found + after - before))
        last=$(grep 'stat::number_of_executed_units' "$log" | tail -n 1 | awk '{print $2}')
        runs=$((runs + ${last:-0}))
        [ "$after" -gt "$before" ] || break
    done
    echo "$runs $found $(($(date +%s) - start))" >"$BUILD/results/$name"
}

# The whole run as one function: the shell reads it in full before it starts.
main() {
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Fuzz -DPAIRPIX_FUZZ=ON \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$CXX_FLAGS" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target fuzz_targets

    if [ $# -gt 0 ]; then
        TARGETS="$*"
    else
        TARGETS=$(cd "$ROOT/fuzz" && ls *.cpp | sed 's/\.cpp$//')
    fi

    running=0
    for name in $TARGETS; do
        if [ ! -x "$BUILD/fuzz/fuzz_$name" ]; then
            echo "no fuzz target $name" >&2
            exit 2
        fi
        echo "fuzzing $name for $SECONDS_EACH s"
        run_target "$name" &
        running=$((running + 1))
        if [ "$running" -ge "$JOBS" ]; then
            wait
            running=0
        fi
    done
    wait

    total=0
    printf '\n%-16s %10s %12s %9s\n' target seconds runs findings
    for name in $TARGETS; do
        read -r runs found took <"$BUILD/results/$name"
        printf '%-16s %10s %12s %9s\n' "$name" "$took" "$runs" "$found"
        total=$((total + found))
    done
    if [ "$total" -gt 0 ]; then
        echo "findings are in $BUILD/findings/ (logs in $BUILD/logs/)"
        exit 1
    fi
}

main "$@"
