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
bus_launcher=/usr/libexec/at-spi-bus-launcher

missing=
for tool in weston xfreerdp Xvfb xdotool openssl dbus-daemon import convert "$bus_launcher" "$python"; do
    command -v "$tool" >/dev/null || missing+=" $tool"
done
[ -n "$missing" ] || "$python" -c 'import pyatspi' 2>/dev/null || missing+=" python3-pyatspi"
source "$(dirname "$0")/e2e_lib.sh"
[ -z "$missing" ] || e2e_skip e2e_wayland "missing:$missing"

work=$(mktemp -d)
weston_pid= xvfb_pid= rdp_pid= bus_pid= a11y_pid= pid=
stop() { # stop PID: ends one process this script started and reaps it
    if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    stop "$pid"
    stop "$a11y_pid"
    stop "$bus_pid"
    stop "$rdp_pid"
    stop "$xvfb_pid"
    stop "$weston_pid"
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
    for log in weston program; do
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
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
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
    stop "$weston_pid"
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
dbus-daemon --session --nofork --address="unix:path=$work/session-bus" >/dev/null 2>&1 &
bus_pid=$!
poll 50 test -S "$work/session-bus" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session-bus
"$bus_launcher" --launch-immediately >/dev/null 2>&1 &
a11y_pid=$!

# --- reading the program over AT-SPI
cat >"$work/probe.py" <<'EOF'
"""Reads VELKARO!'s windows over AT-SPI, polling until a condition holds.

  probe.py windows TITLE...      the showing windows are exactly these, and
                                 one has the keyboard (the compositor hands
                                 it over a moment after the window appears)
  probe.py expect FIELD REGEX    FIELD matches REGEX; prints it
  probe.py files NAME...         the file list holds exactly these names
  probe.py inside                every control lies inside its window
  probe.py highlighted ITEM      the menu item ITEM is shown highlighted
  probe.py where NAME            prints x y width height of control NAME and
                                 width height of its window's client area
"""
import re
import sys
import time

import pyatspi

BOUND = 15.0  # seconds for any one condition

# Controls by the accessible names the program gives them.
FIELDS = {
    "question": ("text", "Message"),
    "answer": ("text", "Answer"),
    "counter": ("name", "Question counter "),
    "score": ("name", "Score "),
}

# The option buttons start at the bottom of the answer box and are together
# 35 twips taller than the room left below it, so the last one reaches past
# the client area by that much (3 pixels at 96 dpi) on every platform.
BOTTOM_OVERHANG = 3
# Children of these roles scroll or pop up inside their own parents.
NOT_CONTROLS = {"list item", "menu item", "popup menu", "separator", "scroll bar"}


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "VELKARO!":
            return app
    return None


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def windows():
    app = application()
    if app is None:
        return []
    return [w for w in app if w is not None and showing(w)]


def descendants(acc):
    for child in acc:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return e.x, e.y, e.width, e.height


def field(name):
    kind, key = FIELDS[name]
    for window in windows():
        for acc in descendants(window):
            if kind == "text" and acc.name == key:
                text = acc.queryText()
                return text.getText(0, text.characterCount)
            if kind == "name" and acc.name.startswith(key):
                return acc.name[len(key):]
    return None


def until(check, describe):
    deadline = time.monotonic() + BOUND
    while True:
        try:
            if check():
                return
        except Exception:  # the tree changes while it is read
            pass
        if time.monotonic() > deadline:
            sys.exit("probe: " + describe())
        time.sleep(0.2)


def titles():
    return sorted(w.name + ("" if w.getState().contains(pyatspi.STATE_ACTIVE) else " (inactive)")
                  for w in windows())


def file_names():
    for window in windows():
        for acc in descendants(window):
            if acc.name == "Question files":
                return sorted(item.name for item in acc)
    return None


def highlighted():
    for window in windows():
        for acc in descendants(window):
            state = acc.getState()
            if (acc.getRoleName() == "menu item" and acc.parent.getRoleName() == "popup menu"
                    and showing(acc)
                    and (state.contains(pyatspi.STATE_FOCUSED) or state.contains(pyatspi.STATE_SELECTED))):
                return acc.name
    return None


def outside():
    found = []
    for window in windows():
        _, _, width, height = extents(window)
        for acc in descendants(window):
            if acc.getRoleName() in NOT_CONTROLS or not showing(acc):
                continue
            x, y, w, h = extents(acc)
            if w <= 0 or h <= 0:
                continue
            if x < 0 or y < 0 or x + w > width or y + h > height + BOTTOM_OVERHANG:
                found.append(f"{acc.getRoleName()} '{acc.name}' at {x},{y} {w}x{h}"
                             f" in '{window.name}' of {width}x{height}")
    return found


def main(command, *args):
    if command == "windows":
        wanted = sorted(args)
        until(lambda: titles() == wanted, lambda: f"windows {titles()}, not {wanted}")
    elif command == "expect":
        name, pattern = args
        until(lambda: re.fullmatch(pattern, field(name) or "", re.S),
              lambda: f"{name} is {field(name)!r}, not /{pattern}/")
        print(field(name))
    elif command == "files":
        wanted = sorted(args)
        until(lambda: file_names() == wanted, lambda: f"files {file_names()}, not {wanted}")
    elif command == "highlighted":
        (name,) = args
        until(lambda: highlighted() == name, lambda: f"highlighted is {highlighted()!r}, not {name!r}")
    elif command == "where":
        (name,) = args
        found = []
        def locate():
            for window in windows():
                for acc in descendants(window):
                    if acc.name == name and showing(acc):
                        found[:] = [*extents(acc), *extents(window)[2:]]
                        return True
            return False
        until(locate, lambda: f"no control named {name!r} is showing")
        print(*found)
    elif command == "inside":
        checked = []
        def none_outside():
            checked[:] = [len(list(descendants(w))) for w in windows()]
            return not outside() and checked and all(checked)
        until(none_outside, lambda: "outside their window: " + "; ".join(outside()))
    else:
        sys.exit(__doc__)


main(*sys.argv[1:])
EOF
probe() { "$python" "$work/probe.py" "$@"; }

# --- the program, natively on Wayland
mkdir "$work/folder"
cp "$program" "$work/folder/velkaro"
printf 'Capital of France\tParis\r\nCapital of Italy\tRome\r\n' > "$work/folder/capitals.txt"
printf 'one\tuno\r\n' > "$work/folder/spanish.txt"
printf 'not a question file\r\n' > "$work/folder/notes.doc"

(cd "$work/folder" && WAYLAND_DISPLAY=velkaro-e2e QT_QPA_PLATFORM=wayland \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec ./velkaro) >"$work/program.log" 2>&1 &
pid=$!

probe windows "SELECT VL FILE" || fail "SELECT VL FILE did not appear alone"
probe files capitals.txt spanish.txt || fail "SELECT VL FILE does not list the folder's question files"
probe inside || fail "a control of SELECT VL FILE is outside its window"
shot 1-select

# The compositor gives the new window the keyboard; the first entry is highlighted.
keys Return
probe windows "QUIZ......." || fail "Return in SELECT VL FILE did not open QUIZ......."
question=$(probe expect question 'Capital of (France|Italy)  \(Question Nomber [12]\)') \
    || fail "QUIZ....... does not ask a question of capitals.txt"
probe expect counter 'Q\.1' >/dev/null || fail "the counter does not read Q.1"
probe expect score '0' >/dev/null || fail "the score does not start at 0"
probe inside || fail "a control of QUIZ....... is outside its window"
shot 2-question

# A user drags the window's lower edge far up: the compositor resizes it, but
# no lower than its minimum height, and the controls stay inside.
read -r tx ty tw th client_width client_height <<<"$(probe where Answer)" \
    || fail "the answer box has no place in QUIZ......."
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
poll 30 lower || fail "dragging the lower edge of QUIZ....... did not make it lower"
probe inside || fail "a control of QUIZ....... is outside its window after it was made lower"
shot 2-resized

case $question in
*France*) answer=Paris ;;
*) answer=Rome ;;
esac
type_text "$answer"
probe expect answer "$answer" >/dev/null || fail "the typed answer did not reach the answer box"
keys Return
probe expect question 'YOUR ANSWER IS RIGHT.*' >/dev/null || fail "the answer was not judged right"
probe expect score '[1-9][0-9]*' >/dev/null || fail "the right answer did not score"
shot 3-judged

open_file_menu
shot 4-menu
keys Return
probe windows "SELECT VL FILE" || fail "開く did not bring back SELECT VL FILE alone"
keys Down Return
probe windows "QUIZ......." || fail "choosing spanish.txt did not open QUIZ......."
probe expect question 'one  \(Question Nomber 1\)' >/dev/null || fail "QUIZ....... does not ask spanish.txt's question"
probe expect counter 'Q\.1' >/dev/null || fail "the counter does not start again at Q.1"
probe inside || fail "a control of the reopened QUIZ....... is outside its window"
shot 5-reopened

# 終了 is the next item after 開く, past the separator.
open_file_menu
keys Down
probe highlighted 終了 || fail "Down in ファイル did not move to 終了"
keys Return
poll 100 eval '! kill -0 "$pid" 2>/dev/null' || fail "the program did not end on 終了"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "e2e_wayland: passed"
