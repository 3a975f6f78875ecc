#!/usr/bin/env bash
# Runs the end-to-end tests of a build on a private X server with a window
# manager, and takes both down again afterwards.
#
#   tools/xvfb-run-tests.sh BUILD-DIR
#
# Writes "passed failed" to BUILD-DIR/xvfb-ctest.counts for the totals of
# tools/dev.sh.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: xvfb-run-tests.sh BUILD-DIR}" && pwd)
e2e_name=xvfb-run-tests
source "$here/../testkit/e2e_lib.sh"
source "$here/run-ctest.sh"
e2e_need "$e2e_name" Xvfb openbox xprop

work=$(mktemp -d)
x_pid='' wm_pid=''
# shellcheck disable=SC2317 # reached through the EXIT trap
cleanup() {
    e2e_stop_x
    rm -rf "$work"
}
trap cleanup EXIT

# The tests find the server by VELKARO_E2E_DISPLAY; DISPLAY stays the caller's.
caller_display=${DISPLAY-unset}
e2e_start_x 1280 800
export VELKARO_E2E_DISPLAY=$DISPLAY
if [ "$caller_display" = unset ]; then unset DISPLAY; else DISPLAY=$caller_display; fi
status=0
run_ctest --test-dir "$build" -R '^e2e_' || status=1
echo "$passed $failed" > "$build/xvfb-ctest.counts"
exit $status
