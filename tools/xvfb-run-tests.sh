#!/usr/bin/env bash
# Runs the end-to-end tests of a build on a private X server with a window
# manager, and takes both down again afterwards.
#
#   tools/xvfb-run-tests.sh BUILD-DIR
#
# Writes "passed failed" to BUILD-DIR/xvfb-ctest.counts for the totals of
# tools/dev.sh.
set -euo pipefail

build=$(cd "${1:?usage: xvfb-run-tests.sh BUILD-DIR}" && pwd)
for tool in Xvfb openbox xdpyinfo xprop; do
    command -v "$tool" >/dev/null || { echo "xvfb-run-tests: $tool is missing" >&2; exit 1; }
done

xvfb_pid=
openbox_pid=
log=$(mktemp)
stop() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    stop "$openbox_pid"
    stop "$xvfb_pid"
    rm -f "$log"
}
trap cleanup EXIT

# The first free display from :99 on; another server may take one between the
# check and the start, so a start that fails moves on to the next number.
display=
for number in $(seq 99 140); do
    [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ] && continue
    Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        xdpyinfo -display ":$number" >/dev/null 2>&1 && { display=":$number"; break; }
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$display" ] && break
    stop "$xvfb_pid"
    xvfb_pid=
done
[ -n "$display" ] || { echo "xvfb-run-tests: no X server could be started" >&2; exit 1; }

DISPLAY=$display openbox >/dev/null 2>&1 &
openbox_pid=$!
for _ in $(seq 50); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

export VELKARO_E2E_DISPLAY=$display
status=0
ctest --test-dir "$build" -R '^e2e_' --output-on-failure 2>&1 | tee "$log" || status=1

line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    failed=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    echo "$((total - failed)) $failed" > "$build/xvfb-ctest.counts"
else
    echo "0 1" > "$build/xvfb-ctest.counts"
    status=1
fi
exit $status
