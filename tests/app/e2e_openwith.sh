#!/usr/bin/env bash
# End-to-end: the program as the desktop opens it. The build is installed and
# registered with install-desktop-entry.sh (into a scratch XDG_DATA_HOME), and
# the registered entry is started with `gio launch`, as a file manager's
# "Open with" starts it, under the C locale:
#  1. with a question file of the user's, in a folder named in no encoding:
#     the drill asks its question at once, and no list is shown; 開く then
#     lists that folder, where a refused file brings the refusal box;
#  2. with that folder: it is listed, and its refused file is refused.
# The program folder holds only valid samples, so a refusal box can only come
# from the user's folder.
#
#   e2e_openwith.sh BUILD-DIR CMAKE
#
# The display and the helpers: testkit/e2e_lib.sh.
set -euo pipefail

build=${1:?usage: e2e_openwith.sh BUILD-DIR CMAKE}
cmake=${2:?usage: e2e_openwith.sh BUILD-DIR CMAKE}
source "$(dirname "$0")/../../testkit/e2e_lib.sh"
e2e_setup e2e_openwith "$build/app/velkaro" gio xclip

prefix="$work/my programs/velkaro"
export XDG_DATA_HOME=$work/data HOME=$work/home
mkdir -p "$HOME"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
bash "$prefix/install-desktop-entry.sh" "$prefix" >/dev/null
entry=$XDG_DATA_HOME/applications/velkaro.desktop

# 82 A0 is あ in Shift-JIS and FF is valid in no encoding; 89 70 8C EA is 英語.
words=$work/$'\x82\xa0 words \xff'
mkdir -p "$words"
printf 'Capital of France\tParis\r\n' >"$words/"$'\x89\x70\x8c\xea.txt'
printf 'no tab on this line\r\n' >"$words/refused.txt"

# Text1, copied with Ctrl+A, Ctrl+C (it follows Text2 in the tab order).
message_area() {
    xdotool key Tab ctrl+a ctrl+c shift+Tab
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null || true
}

# gio starts the program and ends; until its window tells its pid, the
# script's own stands in, so that waiting for a window does not give up.
launch() { # launch FILE-OR-FOLDER
    LC_ALL=C LANG=C gio launch "$entry" "$1" >"$work/gio.log" 2>&1 || { cat "$work/gio.log" >&2; fail "gio launch failed"; }
    pid=$$
}
adopt() { # adopt WINDOW-ID: the program is the one that owns the window
    pid=$(xdotool getwindowpid "$1")
}
# Not the script's child, the program may stay a zombie once ended.
running() { # running PID
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* ]]
}
stop_launched() {
    [ -n "$pid" ] && [ "$pid" != $$ ] || return 0
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        running "$pid" || break
        sleep 0.1
    done
    running "$pid" && fail "the program did not end when asked to"
    pid=
}

# --- a file -----------------------------------------------------------------
launch "$words/"$'\x89\x70\x8c\xea.txt'
quiz_id=$(wait_for_window "$QUIZ_TITLE") || fail "the file given through the entry opened no drill"
adopt "$quiz_id"
visible "$SELECT_TITLE" && fail "the file given through the entry showed the list"
wait_until_active "$quiz_id" || fail "$QUIZ_TITLE did not get the keyboard"
import -window root "$work/openwith-file.png"
shown=$(message_area)
[ "$shown" = "$(expected_text questionForm "Capital of France" 1)" ] || fail "the drill of the file given reads '$shown'"

# 開く: the list is of the file's folder.
xdotool key alt
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key Return
select_id=$(wait_for_window "$SELECT_TITLE") || fail "開く opened no $SELECT_TITLE"
wait_until_active "$select_id" || fail "$SELECT_TITLE did not get the keyboard after 開く"
import -window root "$work/openwith-reopened.png"
double_click_first_entry "$select_id"
wait_for_window "VELKARO!" >/dev/null || fail "after 開く the list was not of the file's folder"
stop_launched

# --- a folder ---------------------------------------------------------------
launch "$words"
select_id=$(wait_for_window "$SELECT_TITLE") || fail "the folder given through the entry was not listed"
adopt "$select_id"
visible "$QUIZ_TITLE" && fail "the folder given through the entry opened a drill"
import -window root "$work/openwith-folder.png"
double_click_first_entry "$select_id"
wait_for_window "VELKARO!" >/dev/null || fail "the list was not of the folder given"
import -window root "$work/openwith-refused.png"
stop_launched
echo "$e2e_name: passed"
