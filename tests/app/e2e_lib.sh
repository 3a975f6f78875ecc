# Shared by the end-to-end scripts, which source it: the display and tools
# they need, a scratch folder with a copy of the program, and the ways to find
# its windows and to wait for its end.
#
# The display comes from VELKARO_E2E_DISPLAY (tools/xvfb-run-tests.sh starts
# one). Without it a script is skipped (77), except under CI, where it fails.
# Set VELKARO_E2E_SHOTS to a folder to keep the screenshots.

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

# e2e_setup NAME PROGRAM TOOL...: checks the display and the tools, then
# copies PROGRAM into the scratch folder $work.
e2e_setup() {
    e2e_name=$1
    local program=$2
    shift 2
    [ -n "${VELKARO_E2E_DISPLAY:-}" ] || e2e_skip "$e2e_name" "VELKARO_E2E_DISPLAY is not set"
    for tool in xdotool xwininfo import "$@"; do
        command -v "$tool" >/dev/null || { echo "$e2e_name: $tool is missing" >&2; exit 1; }
    done

    export DISPLAY=$VELKARO_E2E_DISPLAY
    export QT_QPA_PLATFORM=xcb

    work=$(mktemp -d)
    pid=
    trap e2e_cleanup EXIT
    cp "$program" "$work/velkaro"
}

# Ends the program if it still runs.
stop_program() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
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

start_program() {
    (cd "$work" && exec ./velkaro) &
    pid=$!
}

# Waits until a visible window with exactly this title exists; prints its id.
wait_for_window() {
    local title=$1 id
    for _ in $(seq 100); do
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
