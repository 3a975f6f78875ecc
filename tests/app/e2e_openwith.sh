#!/usr/bin/env bash
# End-to-end: the program as the desktop opens it. The build is installed and
# registered with install-desktop-entry.sh (into a scratch XDG_DATA_HOME), and
# the registered entry is started with `gio launch`, as a file manager's
# "Open with" starts it, under the C locale:
#  1. with a question file of the user's, in a folder named in no encoding:
#     the drill asks its question at once, and no list is shown; 開く then
#     lists that folder, where a refused file brings the refusal box;
#  2. with that folder: it is listed, and its refused file is refused;
#  3. with xdg-open outside a desktop (and as LXQt, which hands over to the
#     same code), once the user has chosen the entry for .tsv files: the drill
#     of that file is asked, whether the install folder's path needs quoting
#     (the entry starts a launcher) or not.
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
e2e_setup e2e_openwith "$build/app/velkaro" gio xclip xdg-open xdg-mime

prefix="$work/my programs/velkaro"
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config HOME=$work/home
mkdir -p "$HOME"
# A system editor opens text files until the user chooses otherwise.
mkdir -p "$work/sys/applications"
printf '[Desktop Entry]\nType=Application\nName=Stand-in editor\nExec=true %%f\nMimeType=%s\n' \
    'text/plain;text/tab-separated-values;' >"$work/sys/applications/standin-editor.desktop"
update-desktop-database "$work/sys/applications"
export XDG_DATA_DIRS=$work/sys:/usr/share
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
bash "$prefix/install-desktop-entry.sh" "$prefix" >/dev/null
entry=$XDG_DATA_HOME/applications/velkaro.desktop

# 82 A0 is あ in Shift-JIS and FF is valid in no encoding; 89 70 8C EA is 英語.
words=$work/$'\x82\xa0 words \xff'
mkdir -p "$words"
printf 'Capital of France\tParis\r\n' >"$words/"$'\x89\x70\x8c\xea.txt'
printf 'no tab on this line\r\n' >"$words/refused.txt"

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

# --- xdg-open outside a desktop -------------------------------------------
mkdir -p "$work/my words"
printf 'Capital of Japan\tTokyo\r\n' >"$work/my words/capitals.tsv"
xdg-mime default velkaro.desktop text/tab-separated-values

# xdg-open runs the program and waits for it: it stands in until the
# program's window tells its pid, and is stopped with it.
xdg_open() { # xdg_open DESKTOP-OR-EMPTY FILE
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        ${1:+XDG_CURRENT_DESKTOP=$1} xdg-open "$2" >"$work/xdg-open.log" 2>&1 &
    opener=$!
    pid=$opener
}
drills_tsv() { # drills_tsv WHAT
    local id shown
    id=$(wait_for_window "$QUIZ_TITLE") || { cat "$work/xdg-open.log" >&2; fail "$1 opened no drill"; }
    adopt "$id"
    wait_until_active "$id" || fail "$QUIZ_TITLE did not get the keyboard after $1"
    shown=$(message_area)
    [ "$shown" = "$(expected_text questionForm "Capital of Japan" 1)" ] || fail "the drill after $1 reads '$shown'"
    stop_launched
    wait "$opener" 2>/dev/null || true
}
xdg_open "" "$work/my words/capitals.tsv"
drills_tsv "xdg-open (a launcher, for a folder with a blank)"
xdg_open LXQt "$work/my words/capitals.tsv"
drills_tsv "xdg-open as LXQt"

# The same with the program's own path in Exec.
plain=$work/plain/velkaro
"$cmake" --install "$build" --prefix "$plain" >/dev/null
bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
grep -qxF "Exec=$plain/velkaro %f" "$entry" || fail "a plain folder's entry reads $(grep ^Exec= "$entry")"
xdg_open "" "$work/my words/capitals.tsv"
drills_tsv "xdg-open (the program's own path)"
echo "$e2e_name: passed"
