#!/usr/bin/env bash
# End-to-end: the program leaves nothing behind. Started as from a bare X
# login (a fresh HOME and TMPDIR, no session bus, no XDG_RUNTIME_DIR), used
# for one answer and ended from its menu, it has written no file into HOME,
# nothing into TMPDIR but what the README names, and no process it started
# outlives it. dbus-launch must be installed: it is what would start a bus.
#
#   e2e_traces.sh PATH-TO-VELKARO
set -euo pipefail

program=${1:?usage: e2e_traces.sh PATH-TO-VELKARO}
source "$(dirname "$0")/../../testkit/e2e_lib.sh"
e2e_setup e2e_traces "$program" dbus-launch

home=$work/home
tmp=$work/tmp
mkdir -m 700 "$home" "$tmp"
printf 'Capital of France\tParis\r\n' > "$work/capitals.txt"
# Every process started from the program inherits its environment, and so
# this mark, whoever else runs on the machine.
mark=velkaro-traces-$$-$RANDOM$RANDOM

(cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$tmp" USER="$(id -un)" \
    LOGNAME="$(id -un)" DISPLAY="$DISPLAY" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    VELKARO_TRACES_MARK="$mark" ./velkaro) &
pid=$!

select_id=$(wait_for_window "$SELECT_TITLE") || fail "$SELECT_TITLE did not appear"
double_click_first_entry "$select_id"
quiz_id=$(wait_for_window "$QUIZ_TITLE") || fail "$QUIZ_TITLE did not appear after the double-click"
xdotool windowactivate --sync "$quiz_id" 2>/dev/null || xdotool windowfocus --sync "$quiz_id"
sleep 0.3
xdotool type --delay 40 'Paris'
xdotool key Return
sleep 0.5
end_from_menu "$quiz_id"
wait_for_exit

left=$(find "$home" -mindepth 1)
[ -z "$left" ] || fail "the program wrote into HOME: $left"

# Qt makes an empty runtime folder of its own (mode 0700) when the user has
# none; where the login manager made one, nothing at all.
if [ -d "/run/user/$(id -u)" ]; then
    left=$(find "$tmp" -mindepth 1)
else
    runtime=$tmp/runtime-$(id -un)
    { [ -d "$runtime" ] && [ "$(stat -c %a "$runtime")" = 700 ]; } \
        || fail "Qt's runtime folder is not where the README says: $(find "$tmp")"
    left=$(find "$tmp" -mindepth 1 ! -path "$runtime")
fi
[ -z "$left" ] || fail "the program wrote into TMPDIR: $left"

sleep 0.5 # a daemon started at the end would have forked by now
for environ in /proc/[0-9]*/environ; do
    if grep -qzx "VELKARO_TRACES_MARK=$mark" "$environ" 2>/dev/null; then
        process=${environ%/environ}
        fail "a process the program started still runs: $(tr '\0' ' ' < "$process/cmdline")"
    fi
done
echo "$e2e_name: passed"
