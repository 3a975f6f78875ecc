# shellcheck shell=bash
# Shared by the end-to-end scripts, the benchmarks and the Xvfb runner, which
# source it: the texts the tests expect, the display and tools they need, a scratch folder with a copy of the
# program, the private buses and daemons of a desktop session, and the ways to
# find its windows, to wait for its end and to stop what a script started.
#
# The display comes from VELKARO_E2E_DISPLAY (tools/xvfb-run-tests.sh starts
# one). Without it a script is skipped (77), except under CI, where it fails.
# Set VELKARO_E2E_SHOTS to a folder to keep the screenshots.

# The texts the tests expect, in the one file the C++ tests and the Python
# probes read too; its head tells the form. A copy run elsewhere names its copy.
VELKARO_EXPECTED_TEXTS=${VELKARO_EXPECTED_TEXTS:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/support" && pwd)/expectedtexts.txt}
export VELKARO_EXPECTED_TEXTS

# expected_fill MODE NAME VALUE...: the text NAME with its escapes undone and
# %1 ... %9 replaced by the VALUEs in one pass; in MODE pattern each of its own
# characters that an extended regular expression (bash's or Python's) reads as
# an operator is escaped, and the VALUEs are taken as regular expressions.
expected_fill() {
    local mode=$1 name=$2 key written='' out='' c next
    shift 2
    while IFS=$'\t' read -r key written; do
        [ "$key" = "$name" ] && break
    done < "$VELKARO_EXPECTED_TEXTS"
    if [ "$key" != "$name" ]; then
        echo "expected_fill: no text $name in $VELKARO_EXPECTED_TEXTS" >&2
        return 1
    fi
    while [ -n "$written" ]; do
        c=${written:0:1} next=${written:1:1}
        if [ "$c" = "\\" ]; then
            case $next in
            r) c=$'\r' ;;
            n) c=$'\n' ;;
            t) c=$'\t' ;;
            s) c=' ' ;;
            "\\") c="\\" ;;
            *) echo "expected_fill: $name has an unknown escape" >&2; return 1 ;;
            esac
            written=${written:2}
        elif [ "$c" = % ] && [[ $next == [1-9] ]]; then
            if [ "$next" -gt $# ]; then
                echo "expected_fill: $name wants more than $# values" >&2
                return 1
            fi
            out+=${!next}
            written=${written:2}
            continue
        else
            written=${written:1}
        fi
        if [ "$mode" = pattern ] && [[ $c == [].^\$*+?\(\){}\|[\\] ]]; then
            out+="\\$c"
        else
            out+=$c
        fi
    done
    printf '%s' "$out"
}

# expected_text NAME VALUE...: the text NAME filled with the VALUEs.
expected_text() { expected_fill text "$@"; }
# expected_pattern NAME REGEX...: an extended regular expression that matches
# the text NAME with the REGEXes in its places.
expected_pattern() { expected_fill pattern "$@"; }

# The captions of the program's two windows.
# shellcheck disable=SC2034 # read by the scripts that source this file
SELECT_TITLE=$(expected_text SelectCaption)
# shellcheck disable=SC2034
QUIZ_TITLE=$(expected_text MainCaption)

# e2e_skip NAME REASON: a test that cannot run here is skipped (77), except
# under CI, which needs every end-to-end test and so fails.
e2e_skip() {
    if [ "${CI:-}" = true ]; then
        echo "$1: $2; CI needs the end-to-end tests" >&2
        exit 1
    fi
    echo "$1: skipped, $2"
    exit 77
}

# e2e_need NAME TOOL...: skips NAME (or fails it under CI) when a tool is not
# installed; a TOOL may be a path.
e2e_need() {
    local name=$1 tool missing=
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=" $tool"
    done
    [ -z "$missing" ] || e2e_skip "$name" "missing:$missing"
}

# e2e_need_atspi NAME: the same for the accessibility bus's Python bindings,
# in Debian's python3 (the one with the gi bindings).
e2e_need_atspi() {
    /usr/bin/python3 -c 'import gi, pyatspi' 2>/dev/null \
        || e2e_skip "$1" "Debian's python3 cannot import gi and pyatspi (python3-gi, python3-pyatspi)"
}

# e2e_setup NAME PROGRAM TOOL...: checks the display and the tools, then
# copies PROGRAM into the scratch folder $work.
e2e_setup() {
    e2e_name=$1
    local program=$2
    shift 2
    [ -n "${VELKARO_E2E_DISPLAY:-}" ] || e2e_skip "$e2e_name" "VELKARO_E2E_DISPLAY is not set"
    e2e_need "$e2e_name" xdotool xwininfo import "$@"

    export DISPLAY=$VELKARO_E2E_DISPLAY
    export QT_QPA_PLATFORM=xcb

    work=$(mktemp -d)
    pid=
    trap e2e_cleanup EXIT
    cp "$program" "$work/velkaro"
}

# The process ids of every descendant of a process, from /proc.
descendants() {
    local parent=$1 stat line fields
    for stat in /proc/[0-9]*/stat; do
        { read -r line < "$stat"; } 2>/dev/null || continue
        # The command name in parentheses may hold blanks; the parent id is
        # the second field after it.
        read -ra fields <<<"${line##*) }"
        if [ "${fields[1]}" = "$parent" ]; then
            local child=${stat#/proc/}
            child=${child%/stat}
            echo "$child"
            descendants "$child"
        fi
    done
}

# e2e_stop PID [GRACE]: ends a process this script started and whatever it
# started, each by its own id, and waits for them (at most GRACE tenths of a
# second, 5 s unless given, then SIGKILL). An empty PID is left alone.
e2e_stop() {
    local pid=$1 grace=${2:-50} tree p
    [ -n "$pid" ] || return 0
    mapfile -t tree < <(echo "$pid"; descendants "$pid")
    kill "${tree[@]}" 2>/dev/null || true
    for _ in $(seq "$grace"); do
        local alive=()
        for p in "${tree[@]}"; do kill -0 "$p" 2>/dev/null && alive+=("$p"); done
        [ ${#alive[@]} -eq 0 ] && break
        sleep 0.1
    done
    for p in "${tree[@]}"; do kill -0 "$p" 2>/dev/null && kill -KILL "$p" 2>/dev/null; done
    wait "$pid" 2>/dev/null || true
}

# Ends the program if it still runs.
stop_program() {
    e2e_stop "$pid"
    pid=
}

e2e_cleanup() {
    stop_program
    if [ -n "${VELKARO_E2E_SHOTS:-}" ]; then
        mkdir -p "$VELKARO_E2E_SHOTS"
        find "$work" -name '*.png' -exec cp {} "$VELKARO_E2E_SHOTS"/ \; 2>/dev/null || true
    fi
    rm -rf "$work"
}

fail() {
    echo "$e2e_name: $*" >&2
    import -window root "$work/failure.png" 2>/dev/null || true
    exit 1
}

# start_program [ARGUMENT...]: the copy in $work, started from there.
start_program() {
    (cd "$work" && exec ./velkaro "$@") &
    pid=$!
}

# Copies a text box of the drill window with Ctrl+A, Ctrl+C and prints the
# clipboard (xclip); KEYS move the focus there first and BACK moves it back
# to the answer box.
copy_text() {
    local keys=$1 back=$2
    # shellcheck disable=SC2086
    xdotool key $keys ctrl+a ctrl+c $back
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null || true
}
message_area() { copy_text Tab shift+Tab; } # Text1 follows Text2 in the tab order
answer_box() { copy_text '' ''; }

# wait_for_window TITLE [TRIES]: waits until a visible window with exactly this
# title exists (TRIES tenths of a second, 10 s unless given, while the program
# runs); prints its id.
wait_for_window() {
    local title=$1 id
    for _ in $(seq "${2:-100}"); do
        id=$(xdotool search --onlyvisible --name "^${title//./\\.}\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

visible() {
    xdotool search --onlyvisible --name "^${1//./\\.}\$" >/dev/null 2>&1
}

# Waits until a window has gone from the screen; false if it stays.
wait_until_gone() {
    for _ in $(seq 50); do
        visible "$1" || return 0
        sleep 0.1
    done
    return 1
}

# The window the keys go to, as the window manager gave the focus.
wait_until_active() {
    for _ in $(seq 50); do
        [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# end_from_menu ID [SHOT]: chooses the end command with the mouse and keys,
# with a screenshot named SHOT of the open menu. The first menu ("ファイル")
# sits at the left of the menu bar; its third item, past the separator, is
# "終了".
end_from_menu() {
    client_origin "$1"
    xdotool mousemove --sync $((X + 20)) $((Y + 10))
    xdotool click 1
    sleep 0.3
    [ -z "${2:-}" ] || import -window root "$work/$2.png"
    xdotool key Down Down Return
}

# Sets X and Y to the top left of a window's client area on the screen.
# (xdotool getwindowgeometry is off by the frame for reparented windows.)
client_origin() {
    local info
    info=$(xwininfo -id "$1")
    X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
}

# Double-clicks the first entry of File1: it starts 120 twips from the left
# and 720 from the top of the client area (8 and 48 pixels at 96 dpi).
# The pointer leaves first: one already there reports no motion, which
# `mousemove --sync` would wait for in vain.
double_click_first_entry() {
    client_origin "$1"
    xdotool mousemove 0 0
    xdotool mousemove --sync $((X + 8 + 30)) $((Y + 48 + 8))
    xdotool click --repeat 2 --delay 80 1
}

# Pixels that differ between two pictures. A blinking caret alone changes
# fewer than the 100 that the checks ask for.
differing_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | sed 's/[^0-9].*//' || true
}

# Waits for the program to end after an end command; it must end with 0.
wait_for_exit() {
    local status=
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            status=0
            wait "$pid" || status=$?
            break
        fi
        sleep 0.1
    done
    [ -n "$status" ] || fail "the program did not end on the end command"
    pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# e2e_start_x WIDTH HEIGHT [DPI]: an X server of its own with openbox, and
# with that Xft.dpi as a desktop sets it; DISPLAY names it and x_pid and
# wm_pid are its processes. Xvfb picks a free display itself and writes its
# number once it is ready.
e2e_start_x() {
    local number=$work/display-$RANDOM
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
    x_pid=$!
    for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.05; done
    [ -s "$number" ] || fail "Xvfb did not start"
    DISPLAY=:$(head -n 1 "$number")
    export DISPLAY
    rm -f "$number"
    [ -z "${3:-}" ] || printf 'Xft.dpi:\t%s\n' "$3" | xrdb -nocpp -merge
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    fail "openbox did not start"
}

# Ends what e2e_start_x started.
e2e_stop_x() {
    e2e_stop "$wm_pid"
    e2e_stop "$x_pid"
    wm_pid='' x_pid=''
}

# --- a desktop session's daemons, each started here and stopped by its id

daemons=()
daemon_names=()
daemon_graces=()

# Keeps the id of the daemon just started in the background, with the tenths
# of a second it gets to end (5 s unless given).
started() {
    daemons+=($!)
    daemon_names+=("$1")
    daemon_graces+=("${2:-50}")
}

# Stops the daemons, the last started first.
stop_daemons() {
    local i
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do e2e_stop "${daemons[i]}" "${daemon_graces[i]}"; done
    daemons=() daemon_names=() daemon_graces=()
}

show_daemon_log() {
    if [ -s "$work/daemons.log" ]; then
        echo "$e2e_name: what the daemons said:" >&2
        sed 's/^/    /' "$work/daemons.log" >&2
    fi
}

give_up() {
    echo "$e2e_name: $*" >&2
    show_daemon_log
    exit 1
}

# Polls a command for up to 10 s, as long as every daemon keeps running.
wait_for() {
    local what=$1 i
    shift
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        for i in "${!daemons[@]}"; do
            kill -0 "${daemons[i]}" 2>/dev/null || give_up "${daemon_names[i]} ended while waiting for $what"
        done
        sleep 0.1
    done
    give_up "waited 10 s in vain for $what"
}

has_owner() { # BUS-ADDRESS NAME
    dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$2" | grep 'boolean true' >/dev/null
}

# The tools e2e_start_buses needs.
# shellcheck disable=SC2034 # read by the scripts that source this file
BUS_TOOLS=(dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd)

# The daemons keep their settings and sockets under $work; none may meet
# another session's.
e2e_private_home() {
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
    export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # Settings in a file under HOME: dconf would need a daemon started by activation.
    export GSETTINGS_BACKEND=keyfile
    unset AT_SPI_BUS_ADDRESS IBUS_ADDRESS DBUS_SESSION_BUS_ADDRESS QT_IM_MODULE XMODIFIERS
}

# A private session bus that activates nothing, so no daemon starts behind the
# test's back, and on it the accessibility bus with its registry; exports
# DBUS_SESSION_BUS_ADDRESS and sets a11y_address.
e2e_start_buses() {
    # No service folders: the bus starts nothing on demand.
    cat > "$work/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$work/session.conf" --nofork --print-address=3 \
        3>"$work/session-address" 2>>"$work/daemons.log" &
    started dbus-daemon
    wait_for "the session bus's address" grep -q . "$work/session-address"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/session-address")

    # The accessibility bus as a desktop session starts it, but without
    # DISPLAY: it would otherwise publish its address on a shared X server's
    # root window.
    (unset DISPLAY; exec /usr/libexec/at-spi-bus-launcher --launch-immediately) 2>>"$work/daemons.log" &
    started at-spi-bus-launcher
    wait_for "the accessibility bus" has_owner "$DBUS_SESSION_BUS_ADDRESS" org.a11y.Bus
    a11y_address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress | tr -d ' ')
    [ -n "$a11y_address" ] || give_up "the accessibility bus gave no address"
    AT_SPI_BUS_ADDRESS=$a11y_address /usr/libexec/at-spi2-registryd 2>>"$work/daemons.log" &
    started at-spi2-registryd
    wait_for "the accessibility registry" has_owner "$a11y_address" org.a11y.atspi.Registry
}
