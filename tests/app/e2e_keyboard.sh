#!/usr/bin/env bash
# End-to-end, by keyboard alone: on a real X server that repeats held keys,
# a file is opened from SELECT VL FILE with Return, Return held for three
# seconds judges one answer and never the next question, the pass is drilled
# to its summary, another file is opened through the menu bar (reached with
# Alt) from a list read again with F5, and the program is ended from the menu.
# No mouse event is sent.
#
#   e2e_keyboard.sh PATH-TO-VELKARO
#
# Run by e2e_desktop.sh with a screen reader or an input method, the program
# gets the keys without their server time: with its accessibility on, Qt
# hands them to the screen reader first; fcitx5's Qt plugin passes them on
# from fcitx5 with mozc. Return is then held on three answers.
#
# The display and the helpers: testkit/e2e_lib.sh.
set -euo pipefail

program=${1:?usage: e2e_keyboard.sh PATH-TO-VELKARO}
# e2e_desktop.sh runs a copy of this script as nobody and names the copy of
# the library beside it.
# shellcheck source=../../testkit/e2e_lib.sh
source "${VELKARO_E2E_LIB:-$(dirname "$0")/../../testkit/e2e_lib.sh}"
e2e_setup e2e_keyboard "$program" xset xclip

# question, answer, and the keys that type the answer
questions=("Capital of France" Paris Paris "Capital of Italy" Rome Rome)
holds=1
if [ -n "${VELKARO_E2E_SPEECH_LOG:-}" ]; then
    e2e_name="e2e_keyboard (screen reader)"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    holds=3
    questions+=("Capital of Spain" Madrid Madrid "Capital of Japan" Tokyo Tokyo)
elif [ "${VELKARO_E2E_INPUT_METHOD:-}" = fcitx5 ]; then
    e2e_name="e2e_keyboard (fcitx5)"
    export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
    holds=3
    questions=(Cat ねこ neko Dog いぬ inu Mountain やま yama Sea うみ umi)
fi

# A held key must really repeat, or holding Return proves nothing; the more
# often it repeats, the more repeats there are that Qt fails to flag.
xset r on
xset q | grep -q 'auto repeat: *on' || fail "the X server does not repeat held keys"
repeat_rate=$(xset q | awk '/auto repeat delay/ {print $4, $7}')
trap 'xset r rate $repeat_rate; e2e_cleanup' EXIT
xset r rate 200 100

for ((i = 0; i < ${#questions[@]}; i += 3)); do
    printf '%s\t%s\r\n' "${questions[i]}" "${questions[i + 1]}"
done > "$work/capitals.txt"
printf 'Longest river\tNile\r\n' > "$work/rivers.txt"

start_program

select_id=$(wait_for_window "$SELECT_TITLE") || fail "$SELECT_TITLE did not appear"
wait_until_active "$select_id" || fail "$SELECT_TITLE did not get the keyboard"
# The list has the focus with its first entry highlighted.
xdotool key Return
quiz_id=$(wait_for_window "$QUIZ_TITLE") || fail "Return in $SELECT_TITLE opened nothing"
wait_until_gone "$SELECT_TITLE" || fail "$SELECT_TITLE is still shown beside $QUIZ_TITLE"
wait_until_active "$quiz_id" || fail "$QUIZ_TITLE did not get the keyboard"
sleep 0.3 # the first paint after mapping
import -window "$quiz_id" "$work/k1-question.png"

# Sets question to the number of the question the message area asks, and
# answer and keys to its answer and the keys that type it.
asked() {
    local shown i
    shown=$(message_area)
    for ((i = 0; i < ${#questions[@]}; i += 3)); do
        if [ "$shown" = "$(expected_text questionForm "${questions[i]}" $((i / 3 + 1)))" ]; then
            question=$((i / 3 + 1)) answer=${questions[i + 1]} keys=${questions[i + 2]}
            return 0
        fi
    done
    fail "the message area reads '$shown', no question"
}

# Types the answer into the empty answer box; through an input method, the
# Return that commits it reaches the program as no key press.
type_answer() {
    xdotool type --delay 40 "$keys"
    [ "$keys" = "$answer" ] || xdotool key Return
    local typed=
    for _ in $(seq 20); do
        typed=$(answer_box)
        [ "$typed" = "$answer" ] && return 0
        sleep 0.2
    done
    fail "typing '$keys' put '$typed' into the answer box, not '$answer'"
}

asked

# Held in the answer box, a letter repeats there (an input method would
# compose it instead).
if [ -z "${QT_IM_MODULE:-}" ]; then
    xdotool keydown x
    sleep 1.2
    xdotool keyup x
    held=$(answer_box)
    [ "${#held}" -ge 5 ] || fail "a letter held for 1.2 s typed only '$held'; keys do not repeat"
    xdotool key BackSpace
fi

# Held on a right answer, Return judges it once; the next question, shown
# while the key is still down, is not judged by its repeats.
for ((hold = 1; hold <= holds; hold++)); do
    answered=$question
    type_answer
    xdotool keydown Return
    sleep 3
    xdotool keyup Return
    sleep 0.3
    import -window "$quiz_id" "$work/k2-held-$hold.png"
    asked
    [ "$question" != "$answered" ] || fail "hold $hold: the question answered is asked again"
    # Nothing judged late either: the question stays as presented.
    sleep 1.5
    shown=$(message_area)
    [ "$shown" = "$(expected_text questionForm "${questions[(question - 1) * 3]}" "$question")" ] \
        || fail "hold $hold: 1.5 s after Return was let go the message area reads '$shown'"
done

type_answer
xdotool key Return
sleep 1.5
summary=$(message_area)
[[ $summary =~ ^$(expected_pattern summary 0 '[0-9]+' '-?[0-9]+' '-?[0-9]+')$ ]] \
    || fail "the pass ended with '$summary'"
import -window "$quiz_id" "$work/k3-summary.png"
if [ "$holds" -gt 1 ]; then
    # The menus by keyboard are the plain run's to check.
    stop_program
    echo "$e2e_name: passed"
    exit 0
fi

# Alt alone reaches the menu bar; Down opens ファイル on its first item, 開く.
xdotool key alt
sleep 0.3
xdotool key Down
sleep 0.3
import -window root "$work/k4-menu.png"
xdotool key Return
select_id=$(wait_for_window "$SELECT_TITLE") || fail "開く chosen by keyboard opened no $SELECT_TITLE"
wait_until_gone "$QUIZ_TITLE" || fail "$QUIZ_TITLE is still shown after 開く"
wait_until_active "$select_id" || fail "$SELECT_TITLE did not get the keyboard after 開く"
# A file copied in while the list is shown appears after F5: with it the
# list reads capitals, rivers, zoo, so End and Up lead to rivers.
printf 'Striped horse\tZebra\r\n' > "$work/zoo.txt"
xdotool key F5
sleep 0.3
xdotool key End Up Return
quiz_id=$(wait_for_window "$QUIZ_TITLE") || fail "Return on the second entry opened nothing"
wait_until_active "$quiz_id" || fail "$QUIZ_TITLE did not get the keyboard after the reopening"
shown=$(message_area)
[ "$shown" = "$(expected_text questionForm "Longest river" 1)" ] || fail "the other file's drill reads '$shown'"

# 終了 is the last item of ファイル, past the separator.
xdotool key alt
sleep 0.3
xdotool key Down Down Return
wait_for_exit
echo "$e2e_name: passed"
