#!/usr/bin/env bash
# End-to-end on a real Wayland compositor: the built program runs natively on
# Wayland (Qt's wayland platform plugin, no X display) inside weston, whose RDP
# backend gives it a real input seat; Debian's FreeRDP client, on a private
# Xvfb, is that seat's keyboard and mouse, and xdotool types into it.
#
#   e2e_wayland.sh PATH-TO-VELKARO
#
# What the program shows is read over the accessibility bus (AT-SPI), which
# does not care where the compositor put the windows: the windows' titles, the
# listed files, the question, the counter, the score, and every control's
# place in its window. Screenshots come from the FreeRDP client's screen.
# Without the tools the test is skipped (77), except under CI, where it fails.
# Set VELKARO_E2E_SHOTS to a folder to keep the screenshots.
set -euo pipefail

program=${1:?usage: e2e_wayland.sh PATH-TO-VELKARO}
python=/usr/bin/python3 # Debian's, with the gi bindings that pyatspi needs
here=$(dirname "$0")
e2e_name=e2e_wayland

source "$here/../../testkit/e2e_lib.sh"
e2e_need "$e2e_name" weston xfreerdp Xvfb xdotool openssl import convert "${BUS_TOOLS[@]}" "$python"
e2e_need_atspi "$e2e_name"

work=$(mktemp -d)
weston_pid='' xvfb_pid='' rdp_pid='' pid=''
cleanup() {
    stop_program
    stop_daemons
    e2e_stop "$rdp_pid"
    e2e_stop "$xvfb_pid"
    e2e_stop "$weston_pid"
    if [ -n "${VELKARO_E2E_SHOTS:-}" ]; then
        mkdir -p "$VELKARO_E2E_SHOTS"
        cp "$work"/*.png "$VELKARO_E2E_SHOTS"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

shot() { DISPLAY=$seat_display import -window root "$work/$1.png" 2>/dev/null || true; }

fail() {
    echo "e2e_wayland: $*" >&2
    [ -n "${seat_display:-}" ] && shot failure
    for log in weston program daemons; do
        [ -s "$work/$log.log" ] && { echo "--- $log.log" >&2; tail -n 20 "$work/$log.log" >&2; }
    done
    exit 1
}

# poll TRIES COMMAND...: runs COMMAND every 0.1 s until it succeeds.
poll() {
    local tries=$1; shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Everything the daemons and the program write stays in the work folder.
e2e_private_home
unset DISPLAY WAYLAND_DISPLAY

# --- the compositor, with a seat that FreeRDP will fill
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/tls.key" -out "$work/tls.crt" \
    -days 2 -subj /CN=localhost >/dev/null 2>&1 || fail "openssl could not make a certificate"
free_port() {
    "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Another program may take the port between the look-up and weston's start.
port=
for _ in 1 2 3 4 5; do
    candidate=$(free_port)
    weston --backend=rdp-backend.so --address=127.0.0.1 --port="$candidate" \
        --rdp-tls-cert="$work/tls.crt" --rdp-tls-key="$work/tls.key" \
        --width=1024 --height=768 --socket=velkaro-e2e --no-config >"$work/weston.log" 2>&1 &
    weston_pid=$!
    if poll 100 test -S "$XDG_RUNTIME_DIR/velkaro-e2e" && sleep 0.3 && kill -0 "$weston_pid" 2>/dev/null; then
        port=$candidate
        break
    fi
    e2e_stop "$weston_pid"
    weston_pid=
done
[ -n "$port" ] || fail "weston did not start"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
poll 100 test -s "$work/display" || fail "Xvfb did not start"
seat_display=:$(cat "$work/display")

DISPLAY=$seat_display xfreerdp /v:127.0.0.1:"$port" /cert:ignore /size:1024x768 >"$work/rdp.log" 2>&1 &
rdp_pid=$!
# weston logs the peer's activation once the seat has its keyboard and pointer.
poll 150 grep -q xf_peer_activate "$work/weston.log" || fail "FreeRDP did not connect to weston"
# The seat's display is private: its one client is FreeRDP.
rdp_window=
find_rdp_window() {
    rdp_window=$(DISPLAY=$seat_display xdotool search --class freerdp 2>/dev/null | head -n 1 || true)
    [ -n "$rdp_window" ]
}
poll 50 find_rdp_window || fail "no FreeRDP window on the seat's display"
DISPLAY=$seat_display xdotool windowfocus --sync "$rdp_window"

keys() { DISPLAY=$seat_display xdotool key --delay 60 "$@"; }
# Alt puts the keyboard on the menu bar; Return opens ファイル on 開く.
open_file_menu() {
    keys alt Return
    probe highlighted 開く || fail "Alt and Return did not open ファイル on 開く"
}
type_text() { DISPLAY=$seat_display xdotool type --delay 60 "$1"; }

# --- the accessibility bus, on a private session bus
e2e_start_buses

# --- reading the program over AT-SPI
probe() { "$python" -B "$here/wayland_probe.py" "$@"; }

# --- the program, natively on Wayland
mkdir "$work/folder"
cp "$program" "$work/folder/velkaro"
printf 'Capital of France\tParis\r\nCapital of Italy\tRome\r\n' > "$work/folder/capitals.txt"
printf 'one\tuno\r\n' > "$work/folder/spanish.txt"
printf 'not a question file\r\n' > "$work/folder/notes.doc"

(cd "$work/folder" && WAYLAND_DISPLAY=velkaro-e2e QT_QPA_PLATFORM=wayland \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec ./velkaro) >"$work/program.log" 2>&1 &
pid=$!

probe windows "$SELECT_TITLE" || fail "$SELECT_TITLE did not appear alone"
probe files capitals.txt spanish.txt || fail "$SELECT_TITLE does not list the folder's question files"
probe inside || fail "a control of $SELECT_TITLE is outside its window"
shot 1-select

# The compositor gives the new window the keyboard; the first entry is highlighted.
keys Return
probe windows "$QUIZ_TITLE" || fail "Return in $SELECT_TITLE did not open $QUIZ_TITLE"
question=$(probe expect question "$(expected_pattern questionForm 'Capital of (France|Italy)' '[12]')") \
    || fail "$QUIZ_TITLE does not ask a question of capitals.txt"
probe expect counter "$(expected_pattern askedCounter 1)" >/dev/null || fail "the counter does not read Q.1"
probe expect score '0' >/dev/null || fail "the score does not start at 0"
probe inside || fail "a control of $QUIZ_TITLE is outside its window"
shot 2-question

# A user drags the window's lower edge far up: the compositor resizes it, but
# no lower than its minimum height, and the controls stay inside.
read -r tx ty tw th client_width client_height <<<"$(probe where Answer)" \
    || fail "the answer box has no place in $QUIZ_TITLE"
# The answer box is the one dark navy area on the screen; its middle there and
# in the window gives the client area's place on the screen. FreeRDP shows the
# window a moment after the program has drawn it.
box=
answer_box_on_screen() {
    shot 2-before-resize
    box=$(convert "$work/2-before-resize.png" -alpha off +transparent '#000040' -format '%@' info: 2>/dev/null || true)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
}
poll 30 answer_box_on_screen || fail "the answer box is not on the screen"
origin_x=$(( BASH_REMATCH[3] + BASH_REMATCH[1] / 2 - tx - tw / 2 ))
origin_y=$(( BASH_REMATCH[4] + BASH_REMATCH[2] / 2 - ty - th / 2 ))
# The frame's lower edge is the first pixel row below the client area.
edge_x=$(( origin_x + client_width / 2 )) edge_y=$(( origin_y + client_height + 1 ))
drag() { DISPLAY=$seat_display xdotool "$@"; sleep 0.2; }
# The press starts the compositor's resize only once the program has asked for
# it, so each step leaves it a moment; the drag goes in steps, as a hand does.
drag mousemove --sync "$edge_x" "$edge_y" mousedown 1
for y in $(( edge_y - 20 )) $(( edge_y - 80 )) $(( origin_y + 20 )); do
    drag mousemove --sync "$edge_x" "$y"
done
drag mouseup 1
lower() { read -r _ _ _ _ _ h <<<"$(probe where Answer)" && [ "$h" -lt "$client_height" ]; }
poll 30 lower || fail "dragging the lower edge of $QUIZ_TITLE did not make it lower"
probe inside || fail "a control of $QUIZ_TITLE is outside its window after it was made lower"
shot 2-resized

case $question in
*France*) answer=Paris ;;
*) answer=Rome ;;
esac
type_text "$answer"
probe expect answer "$answer" >/dev/null || fail "the typed answer did not reach the answer box"
keys Return
probe right || fail "the answer was not judged right"
probe expect score '[1-9][0-9]*' >/dev/null || fail "the right answer did not score"
shot 3-judged

open_file_menu
shot 4-menu
keys Return
probe windows "$SELECT_TITLE" || fail "開く did not bring back $SELECT_TITLE alone"
keys Down Return
probe windows "$QUIZ_TITLE" || fail "choosing spanish.txt did not open $QUIZ_TITLE"
probe expect question "$(expected_pattern questionForm one 1)" >/dev/null || fail "$QUIZ_TITLE does not ask spanish.txt's question"
probe expect counter "$(expected_pattern askedCounter 1)" >/dev/null || fail "the counter does not start again at Q.1"
probe inside || fail "a control of the reopened $QUIZ_TITLE is outside its window"
shot 5-reopened

# 終了 is the next item after 開く, past the separator.
open_file_menu
keys Down
probe highlighted 終了 || fail "Down in ファイル did not move to 終了"
keys Return
wait_for_exit
echo "e2e_wayland: passed"
