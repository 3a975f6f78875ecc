#!/usr/bin/env bash
# End-to-end, by keyboard alone: on a real X server that repeats held keys,
# a file is opened from SELECT VL FILE with Return, Return held for three
# seconds judges one answer, the pass is drilled to its summary, another file
# is opened through the menu bar (reached with Alt) from a list read again
# with F5, and the program is ended from the menu. No mouse event is sent.
#
#   e2e_keyboard.sh PATH-TO-VELKARO
#
# The display and the helpers: e2e_lib.sh.
set -euo pipefail

program=${1:?usage: e2e_keyboard.sh PATH-TO-VELKARO}
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup e2e_keyboard "$program" xset xclip

# A held key must really repeat, or holding Return proves nothing.
xset r on
xset q | grep -q 'auto repeat: *on' || fail "the X server does not repeat held keys"

printf 'Capital of France\tParis\r\nCapital of Italy\tRome\r\n' > "$work/capitals.txt"
printf 'Longest river\tNile\r\n' > "$work/rivers.txt"

# The window the keys go to, as the window manager gave the focus.
wait_until_active() {
    for _ in $(seq 50); do
        [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# Copies a text box with Ctrl+A, Ctrl+C and prints the clipboard; KEYS move
# the focus there first and BACK moves it back to the answer box.
copy_text() {
    local keys=$1 back=$2
    # shellcheck disable=SC2086
    xdotool key $keys ctrl+a ctrl+c $back
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null || true
}
message_area() { copy_text Tab shift+Tab; } # Text1 follows Text2 in the tab order
answer_box() { copy_text '' ''; }

start_program

select_id=$(wait_for_window "SELECT VL FILE") || fail "SELECT VL FILE did not appear"
wait_until_active "$select_id" || fail "SELECT VL FILE did not get the keyboard"
# The list has the focus with its first entry highlighted.
xdotool key Return
quiz_id=$(wait_for_window "QUIZ.......") || fail "Return in SELECT VL FILE opened nothing"
wait_until_gone "SELECT VL FILE" || fail "SELECT VL FILE is still shown beside QUIZ......."
wait_until_active "$quiz_id" || fail "QUIZ....... did not get the keyboard"
sleep 0.3 # the first paint after mapping
import -window "$quiz_id" "$work/k1-question.png"

first=$(message_area)
case "$first" in
"Capital of France  (Question Nomber 1)") answer=Paris other="Capital of Italy  (Question Nomber 2)" next=Rome ;;
"Capital of Italy  (Question Nomber 2)") answer=Rome other="Capital of France  (Question Nomber 1)" next=Paris ;;
*) fail "the first question reads '$first'" ;;
esac

# Held in the answer box, a letter repeats there.
xdotool keydown x
sleep 1.2
xdotool keyup x
held=$(answer_box)
[ "${#held}" -ge 5 ] || fail "a letter held for 1.2 s typed only '$held'; keys do not repeat"

# The selection from Ctrl+A is typed over.
xdotool type --delay 40 "$answer"
xdotool keydown Return
sleep 3
xdotool keyup Return
sleep 0.3
import -window "$quiz_id" "$work/k2-held.png"
shown=$(message_area)
[ "$shown" = "$other" ] || fail "after Return was held for 3 s the message area reads '$shown'"
# Nothing judged late either: the question stays as presented.
sleep 1.5
shown=$(message_area)
[ "$shown" = "$other" ] || fail "1.5 s after Return was let go the message area reads '$shown'"

xdotool type --delay 40 "$next"
xdotool key Return
sleep 1.5
summary=$(message_area)
case "$summary" in
"YOU ALREADY TRYED ALL QUESTION. I'LL REPEAT QUESTION.          Your Missanswer nomber is 0 "*) ;;
*) fail "the pass ended with '$summary'" ;;
esac
import -window "$quiz_id" "$work/k3-summary.png"

# Alt alone reaches the menu bar; Down opens ファイル on its first item, 開く.
xdotool key alt
sleep 0.3
xdotool key Down
sleep 0.3
import -window root "$work/k4-menu.png"
xdotool key Return
select_id=$(wait_for_window "SELECT VL FILE") || fail "開く chosen by keyboard opened no SELECT VL FILE"
wait_until_gone "QUIZ......." || fail "QUIZ....... is still shown after 開く"
wait_until_active "$select_id" || fail "SELECT VL FILE did not get the keyboard after 開く"
# A file copied in while the list is shown appears after F5: with it the
# list reads capitals, rivers, zoo, so End and Up lead to rivers.
printf 'Striped horse\tZebra\r\n' > "$work/zoo.txt"
xdotool key F5
sleep 0.3
xdotool key End Up Return
quiz_id=$(wait_for_window "QUIZ.......") || fail "Return on the second entry opened nothing"
wait_until_active "$quiz_id" || fail "QUIZ....... did not get the keyboard after the reopening"
shown=$(message_area)
[ "$shown" = "Longest river  (Question Nomber 1)" ] || fail "the other file's drill reads '$shown'"

# 終了 is the last item of ファイル, past the separator.
xdotool key alt
sleep 0.3
xdotool key Down Down Return
wait_for_exit
echo "e2e_keyboard: passed"
