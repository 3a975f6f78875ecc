#!/usr/bin/env bash
# End-to-end: the built program on a real X server, driven like a user with
# xdotool. A copy of the executable and one question file go into a temporary
# folder; the file is double-clicked in SELECT VL FILE, an answer is typed into
# QUIZ......., and the program is ended from its menu.
#
#   e2e_xvfb.sh PATH-TO-VELKARO
#
# The display and the helpers: testkit/e2e_lib.sh.
set -euo pipefail

program=${1:?usage: e2e_xvfb.sh PATH-TO-VELKARO}
source "$(dirname "$0")/../../testkit/e2e_lib.sh"
e2e_setup e2e_xvfb "$program" compare

printf 'Capital of France\tParis\r\nCapital of Italy\tRome\r\n' > "$work/capitals.txt"
before=$(sha256sum "$work/capitals.txt")

start_program

select_id=$(wait_for_window "$SELECT_TITLE") || fail "$SELECT_TITLE did not appear"
visible "$QUIZ_TITLE" && fail "$QUIZ_TITLE is shown before a file was chosen"
import -window root "$work/1-select.png"

double_click_first_entry "$select_id"

quiz_id=$(wait_for_window "$QUIZ_TITLE") || fail "$QUIZ_TITLE did not appear after the double-click"
wait_until_gone "$SELECT_TITLE" || fail "$SELECT_TITLE is still shown beside $QUIZ_TITLE"

xdotool windowactivate --sync "$quiz_id" 2>/dev/null || xdotool windowfocus --sync "$quiz_id"
sleep 0.3 # the first paint after mapping
import -window "$quiz_id" "$work/2-question.png"

xdotool type --delay 40 'Paris'
sleep 0.3
import -window "$quiz_id" "$work/3-typed.png"
[ "$(differing_pixels "$work/2-question.png" "$work/3-typed.png")" -gt 100 ] \
    || fail "typing changed nothing in the window"

xdotool key Return
sleep 0.5
import -window "$quiz_id" "$work/4-judged.png"
[ "$(differing_pixels "$work/3-typed.png" "$work/4-judged.png")" -gt 100 ] \
    || fail "Return changed nothing in the window"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the answer"
visible "$QUIZ_TITLE" || fail "$QUIZ_TITLE went away after the answer"
visible "$SELECT_TITLE" && fail "$SELECT_TITLE came back after the answer"

end_from_menu "$quiz_id" 5-menu
wait_for_exit

[ "$(sha256sum "$work/capitals.txt")" = "$before" ] || fail "the question file was changed"
extra=$(find "$work" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -v -e '^velkaro$' -e '^capitals\.txt$' -e '\.png$' || true)
[ -z "$extra" ] || fail "the program left files behind: $extra"
echo "e2e_xvfb: passed"
