#!/usr/bin/env bash
# End-to-end: the program folder is the user's question folder, nothing more.
#  1. A qt.conf with a bad plugin path and a plugin that leaves a mark when it
#     is loaded, planted in the program folder, are not used: the program
#     starts, and the mark does not appear. The same plugin on the user's
#     QT_PLUGIN_PATH is loaded, so the mark would show.
#  2. A program folder whose name is not UTF-8, holding a file with a
#     Shift-JIS name, under the C locale: the file is listed and a double-click
#     opens it.
#  3. Both folders named on the command line of a program started from a
#     folder of its own: the planted one is listed and a file of it drilled,
#     and neither its qt.conf nor its plugin is used; the one named in no
#     encoding is listed and its file opens.
#  4. A program folder whose path is longer than PATH_MAX, the program
#     started there as ./velkaro: its file is listed and a double-click opens
#     it.
#  5. Another folder reached through the desktop's file dialog, as a user with
#     no terminal does: Ctrl+O in the list with a file of it named drills that
#     file; Ctrl+Shift+O with the folder named lists it, and a double-click
#     opens its file.
#
#   e2e_folder.sh PATH-TO-VELKARO PATH-TO-MARK-PLUGIN
set -euo pipefail

program=${1:?usage: e2e_folder.sh PATH-TO-VELKARO PATH-TO-MARK-PLUGIN}
plugin=${2:?usage: e2e_folder.sh PATH-TO-VELKARO PATH-TO-MARK-PLUGIN}

source "$(dirname "$0")/../../testkit/e2e_lib.sh"
e2e_setup e2e_folder "$program"

# Starts the program from its folder with extra environment; sets pid.
start() { # folder env...
    local folder=$1; shift
    (cd "$folder" && exec env "$@" ./velkaro) &
    pid=$!
}

# Starts the program of the scratch folder with extra environment and one
# argument; sets pid.
start_with() { # argument env...
    local argument=$1; shift
    (cd "$work" && exec env "$@" ./velkaro "$argument") &
    pid=$!
}

planted=$work/planted
mkdir -p "$planted/platformthemes" "$work/user-plugins/platformthemes"
cp "$program" "$planted/velkaro"
printf 'Capital of France\tParis\r\n' > "$planted/capitals.txt"
printf '[Paths]\nPrefix=/nonexistent\nPlugins=/nonexistent/plugins\n' > "$planted/qt.conf"
cp "$planted/qt.conf" "$planted/qt6.conf"
cp "$plugin" "$planted/platformthemes/"
cp "$plugin" "$work/user-plugins/platformthemes/"
mark=$work/mark

start "$planted" QT_QPA_PLATFORMTHEME=velkaromark VELKARO_PLUGIN_MARK="$mark"
wait_for_window "$SELECT_TITLE" >/dev/null || fail "the program did not start beside a planted qt.conf"
import -window root "$work/planted.png"
[ -e "$mark" ] && fail "the plugin planted in the program folder was loaded"
stop_program

start "$planted" QT_QPA_PLATFORMTHEME=velkaromark VELKARO_PLUGIN_MARK="$mark" \
    QT_PLUGIN_PATH="$work/user-plugins"
wait_for_window "$SELECT_TITLE" >/dev/null || fail "the program did not start with QT_PLUGIN_PATH set"
[ -e "$mark" ] || fail "a plugin on the user's QT_PLUGIN_PATH was not loaded"
stop_program

# 82 A0 is あ in Shift-JIS; FF is valid in no encoding. 89 70 8C EA is 英語.
folder=$work/$'\x82\xa0 \xff'
mkdir "$folder"
cp "$program" "$folder/velkaro"
name=$'\x89\x70\x8c\xea.txt'
printf 'Capital of France\tParis\r\n' > "$folder/$name"
start "$folder" LC_ALL=C LANG=C
select_id=$(wait_for_window "$SELECT_TITLE") || fail "the program did not start in a folder named in no encoding"
import -window root "$work/non-utf8.png"
double_click_first_entry "$select_id"
wait_for_window "$QUIZ_TITLE" >/dev/null \
    || fail "the Shift-JIS-named file in a folder named in no encoding did not open"
stop_program

rm -f "$mark" # left by the run with QT_PLUGIN_PATH
start_with "$planted" QT_QPA_PLATFORMTHEME=velkaromark VELKARO_PLUGIN_MARK="$mark"
select_id=$(wait_for_window "$SELECT_TITLE") || fail "the planted folder named on the command line was not listed"
[ -e "$mark" ] && fail "the plugin of the folder named on the command line was loaded"
double_click_first_entry "$select_id"
wait_for_window "$QUIZ_TITLE" >/dev/null || fail "the file listed from the named folder did not open"
[ -e "$mark" ] && fail "the plugin of the folder named on the command line was loaded by the drill"
stop_program

start_with "$planted/capitals.txt" QT_QPA_PLATFORMTHEME=velkaromark VELKARO_PLUGIN_MARK="$mark"
wait_for_window "$QUIZ_TITLE" >/dev/null || fail "a file of the planted folder named on the command line did not open"
visible "$SELECT_TITLE" && fail "a file named on the command line showed the list"
import -window root "$work/named-file.png"
[ -e "$mark" ] && fail "the plugin beside the file named on the command line was loaded"
stop_program

start_with "$folder" LC_ALL=C LANG=C
select_id=$(wait_for_window "$SELECT_TITLE") || fail "the folder named in no encoding was not listed"
double_click_first_entry "$select_id"
wait_for_window "$QUIZ_TITLE" >/dev/null \
    || fail "the file of the folder named in no encoding on the command line did not open"
stop_program

# 25 folders of 200 bytes: about 5000 bytes, more than any single call takes.
deep=$work/deep
mkdir "$deep"
(
    cd "$deep"
    for _ in $(seq 25); do
        level=$(printf 'd%.0s' $(seq 200))
        mkdir "$level" && cd "$level"
    done
    cp "$program" velkaro
    printf 'Capital of France\tParis\r\n' > capitals.txt
    [ "$(pwd | wc -c)" -gt 4096 ] || exit 1
    # bash's exec would name the program by its whole path, which is too long.
    exec env ./velkaro
) &
pid=$!
select_id=$(wait_for_window "$SELECT_TITLE") || fail "the program did not start in a folder deeper than PATH_MAX"
import -window root "$work/deep.png"
double_click_first_entry "$select_id"
wait_for_window "$QUIZ_TITLE" >/dev/null || fail "the file of a folder deeper than PATH_MAX did not open"
stop_program

# The dialogs' captions.
open_file=$(expected_text OpenFileTitle)
open_folder=$(expected_text OpenFolderTitle)
elsewhere="$work/elsewhere with blanks"
mkdir -p "$elsewhere/inner"
printf 'Capital of Italy\tRome\r\n' > "$elsewhere/capitals.txt"
printf 'dog\tinu\r\n' > "$elsewhere/inner/animals.txt"
# The scratch folder, listed first, holds no question file.
start_program
select_id=$(wait_for_window "$SELECT_TITLE") || fail "the program did not start"
wait_until_active "$select_id" || fail "$SELECT_TITLE did not get the keyboard"
xdotool key ctrl+o
wait_for_window "$open_file" >/dev/null || fail "Ctrl+O in $SELECT_TITLE opened no file dialog"
import -window root "$work/file-dialog.png"
xdotool type --delay 20 "$elsewhere/capitals.txt"
xdotool key Return
wait_for_window "$QUIZ_TITLE" >/dev/null || fail "the file chosen in the file dialog did not open"
visible "$SELECT_TITLE" && fail "$SELECT_TITLE stayed after the file dialog's choice"
stop_program

start_program
select_id=$(wait_for_window "$SELECT_TITLE") || fail "the program did not start"
wait_until_active "$select_id" || fail "$SELECT_TITLE did not get the keyboard"
xdotool key ctrl+shift+o
wait_for_window "$open_folder" >/dev/null || fail "Ctrl+Shift+O in $SELECT_TITLE opened no folder dialog"
xdotool type --delay 20 "$elsewhere/inner"
xdotool key Return
wait_until_gone "$open_folder" || fail "the folder dialog stayed open after its choice"
import -window root "$work/folder-chosen.png"
# Only a listed file can be double-clicked: the scratch folder has none.
double_click_first_entry "$select_id"
wait_for_window "$QUIZ_TITLE" >/dev/null || fail "the folder chosen in the dialog was not listed"
stop_program
echo "$e2e_name: passed"
