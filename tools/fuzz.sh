#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#
#   tools/fuzz.sh [SECONDS]   default 60 seconds per target
#
# Every target named fuzz_* is built and run; FUZZ_TARGETS="fuzz_a fuzz_b"
# picks some. A target's seeds are the corpus/ folder beside its source. The
# fuzzer works on a scratch copy of them, so the committed seeds never change.
# Any crash, leak, timeout or out-of-memory input fails the run; copy it into
# the corpus folder as a regression case once it is fixed.
set -euo pipefail

seconds=${1:-60}
case "$seconds" in
'' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac

cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)

# The build is the preset "fuzz" of CMakePresets.json.
cmake --preset fuzz >/dev/null

if [ -z "${FUZZ_TARGETS:-}" ]; then
    FUZZ_TARGETS=$(cmake --build "$build" --target help | grep -oE '\bfuzz_[A-Za-z0-9_]+' | grep -v '_autogen' | sort -u | tr '\n' ' ')
fi
if [ -z "${FUZZ_TARGETS// /}" ]; then
    echo "fuzz: no fuzz_* targets found" >&2
    exit 1
fi
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $FUZZ_TARGETS

status=0
for target in $FUZZ_TARGETS; do
    binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
    source=$(find "$root" -path "$root/build*" -prune -o -type f -name "$target.cpp" -print | head -n 1)
    if [ -z "$binary" ] || [ -z "$source" ]; then
        echo "fuzz: $target: binary or source not found" >&2
        status=1
        continue
    fi
    seeds=$(dirname "$source")/corpus
    work=$build/fuzz-work/$target
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    [ -d "$seeds" ] && cp -R "$seeds/." "$work/corpus/"

    echo "fuzz: $target for ${seconds}s"
    result=0
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
        "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || result=$?
    grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$work/log" || true

    shopt -s nullglob
    found=("$work"/artifacts/crash-* "$work"/artifacts/leak-* "$work"/artifacts/timeout-* "$work"/artifacts/oom-*)
    shopt -u nullglob
    if [ "$result" -ne 0 ] || [ ${#found[@]} -gt 0 ]; then
        echo "fuzz: $target FAILED (exit $result); log: $work/log" >&2
        for f in "${found[@]}"; do echo "  $f" >&2; done
        tail -n 30 "$work/log" >&2
        status=1
    else
        echo "fuzz: $target passed"
    fi
done
exit $status
