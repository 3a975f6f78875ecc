#!/usr/bin/env bash
# Runs every benchmark of a Release build and prints each figure against its
# floor, measured in the same run on the same machine.
#   bench/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)
bin=$build/bench
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

echo "== Loading a question file"
"$bin/bench_load"

echo
echo "== The drill engine"
"$bin/bench_engine"

echo
echo "== Showing the longest fields"
QT_QPA_PLATFORM=offscreen "$bin/bench_longfields" 2>/dev/null

# Median wall seconds of two commands, run in turn A B A B ... so that the
# machine's drift hits both alike. Prints the two medians.
alternate() {
    local a=$1 b=$2 rounds=${ROUNDS:-60} i t0 t1
    : > "$work/a.times"; : > "$work/b.times"
    for i in 1 2 3; do "$a" >/dev/null 2>&1; "$b" >/dev/null 2>&1; done # warm-up
    for ((i = 0; i < rounds; i++)); do
        t0=$EPOCHREALTIME; "$a" >/dev/null 2>&1; t1=$EPOCHREALTIME
        echo "$t0 $t1" >> "$work/a.times"
        t0=$EPOCHREALTIME; "$b" >/dev/null 2>&1; t1=$EPOCHREALTIME
        echo "$t0 $t1" >> "$work/b.times"
    done
    for f in a b; do
        awk '{ print $2 - $1 }' "$work/$f.times" | sort -g \
            | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
    done
}
startup() { # label
    local m
    m=($(alternate "$bin/startup_velkaro" "$bin/startup_bare"))
    awk -v a="${m[0]}" -v b="${m[1]}" -v l="$1" \
        'BEGIN { printf "start-up (%s): velkaro %.1f ms, bare Qt window %.1f ms, ratio %.2f (target <= 1.25)\n", l, a*1e3, b*1e3, a/b }'
}

echo
echo "== Start-up to the first shown SELECTFILE"
QT_QPA_PLATFORM=offscreen startup offscreen
if command -v Xvfb >/dev/null; then
    display=:97
    Xvfb $display -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X${display#:} ] && break; sleep 0.1; done
    QT_QPA_PLATFORM=xcb DISPLAY=$display startup Xvfb
else
    echo "start-up (Xvfb): skipped, Xvfb is not installed"
fi

echo
echo "== Memory after loading"
# memory NAME FILE [TARGET]: peak resident size and address space of loading
# FILE, less the bare program's, against the file's size.
memory() {
    local size bare loaded
    size=$(stat -c %s "$2")
    bare=($(QT_QPA_PLATFORM=offscreen "$bin/memory_load" bare))
    loaded=($(QT_QPA_PLATFORM=offscreen "$bin/memory_load" load "$2"))
    awk -v b="${bare[0]}" -v l="${loaded[0]}" -v bv="${bare[1]}" -v lv="${loaded[1]}" -v s="$size" -v n="$1" -v t="${3:+ (target <= $3)}" \
        'BEGIN { d = (l - b) * 1024; v = (lv - bv) * 1024
                 printf "memory (%s): peak %d KiB loaded, %d KiB bare, difference %.2f MB for a %.2f MB file, ratio %.2f%s; address space %.2f MB more, ratio %.2f\n", n, l, b, d/1e6, s/1e6, d/s, t, v/1e6, v/s }'
}
"$bin/make_question_file" "$work/bench.txt"
memory "32767 records" "$work/bench.txt" 8
"$bin/make_question_file" large "$work/large.txt"
memory "64 MiB" "$work/large.txt"
