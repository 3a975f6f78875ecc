#!/usr/bin/env bash
# Runs every benchmark of a Release build and prints each figure against its
# floor, measured in the same run on the same machine.
#   bench/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)
bin=$build/bench
work=$(mktemp -d)
# The X server with its window manager starts and stops as for the end-to-end tests.
e2e_name=bench
source "$(dirname "$0")/../testkit/e2e_lib.sh"
x_pid='' wm_pid=''
cleanup() {
    e2e_stop_x
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

echo "== Loading a question file"
"$bin/bench_load"

echo
echo "== Reading real Japanese text: the whole encoding corpus"
# Every miss is printed, then the counts; honest files must all pass.
if command -v python3 >/dev/null; then
    python3 "$(dirname "$0")/../testkit/corpus/make_corpus.py" - | "$bin/bench_corpus" - \
        || echo "corpus: honest files refused or garbled, or the corpus could not be made"
else
    echo "corpus: skipped, python3 is not installed"
fi

echo
echo "== The drill engine"
"$bin/bench_engine"

echo
echo "== Showing the longest fields"
QT_QPA_PLATFORM=offscreen "$bin/bench_longfields" 2>/dev/null

echo
echo "== The window's thread while the largest files load and a huge folder is listed"
QT_QPA_PLATFORM=offscreen "$bin/bench_stalls" 2>/dev/null

echo
echo "== First drawing of a 4000-character question per script, each in a fresh process"
# median of 7 runs of bench_firstdraw SCRIPT, in milliseconds
firstdraw() {
    for _ in 1 2 3 4 5 6 7; do QT_QPA_PLATFORM=offscreen "$bin/bench_firstdraw" "$1" 2>/dev/null; done |
        sort -n | sed -n 4p
}
word=$(firstdraw word)
for script in Latin Japanese Devanagari Thai Hangul mixed; do
    awk -v s="$script" -v t="$(firstdraw "$script")" -v w="$word" 'BEGIN {
        printf "first draw: 4000 characters of %s %.1f ms, one word %.1f ms, ratio %.1f (target < 50 ms)\n", s, t, w, t / w }'
done

echo
echo "== Start-up until the file list window is mapped, under Xvfb with openbox"
if command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xprop >/dev/null; then
    e2e_start_x 1280 800
    # velkaro lists the three samples beside it, as the second floor lists three entries.
    mapfile -t m < <(QT_QPA_PLATFORM=xcb "$bin/map_stopwatch" "${ROUNDS:-40}" \
        "$build/app/velkaro" "$bin/startup_bare" "$bin/startup_list")
    awk -v v="${m[0]}" -v b="${m[1]}" -v l="${m[2]}" 'BEGIN {
        printf "start-up: velkaro %.1f ms; floors: bare Qt window %.1f ms, black window with a serif label and a three-entry list %.1f ms; ratio %.2f to the second floor (target <= 1.15)\n", v, b, l, v / l }'
else
    echo "start-up: skipped, Xvfb, openbox or xprop is not installed"
fi

echo
echo "== Memory after loading"
# memory NAME FILE [TARGET]: peak resident size and address space of loading
# FILE, less the bare program's, against the file's size.
memory() {
    local size bare loaded
    size=$(stat -c %s "$2")
    read -ra bare <<<"$(QT_QPA_PLATFORM=offscreen "$bin/memory_load" bare)"
    read -ra loaded <<<"$(QT_QPA_PLATFORM=offscreen "$bin/memory_load" load "$2")"
    awk -v b="${bare[0]}" -v l="${loaded[0]}" -v bv="${bare[1]}" -v lv="${loaded[1]}" -v s="$size" -v n="$1" -v t="${3:+ (target <= $3)}" \
        'BEGIN { d = (l - b) * 1024; v = (lv - bv) * 1024
                 printf "memory (%s): peak %d KiB loaded, %d KiB bare, difference %.2f MB for a %.2f MB file, ratio %.2f%s; address space %.2f MB more, ratio %.2f\n", n, l, b, d/1e6, s/1e6, d/s, t, v/1e6, v/s }'
}
"$bin/make_question_file" "$work/bench.txt"
memory "32767 records" "$work/bench.txt" 8
"$bin/make_question_file" large "$work/large.txt"
memory "64 MiB, ASCII" "$work/large.txt" 2
# The same nearly all in ASCII, the costliest per byte, in each encoding read.
for encoding in shift-jis utf-8 utf-16; do
    "$bin/make_question_file" large "$encoding" "$work/large-$encoding.txt"
    memory "64 MiB, $encoding" "$work/large-$encoding.txt" 2
    rm -f "$work/large-$encoding.txt"
done
