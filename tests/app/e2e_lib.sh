# Shared by the end-to-end scripts: the display check, a scratch folder in
# $work, the program's pid in $pid, and waiting for windows by title.
# Source it after setting $program; it sets DISPLAY and QT_QPA_PLATFORM.

e2e_name=$(basename "$0" .sh)

if [ -z "${VELKARO_E2E_DISPLAY:-}" ]; then
    if [ "${CI:-}" = true ]; then
        echo "$e2e_name: VELKARO_E2E_DISPLAY is not set; CI needs the end-to-end test" >&2
        exit 1
    fi
    echo "$e2e_name: skipped, VELKARO_E2E_DISPLAY is not set"
    exit 77
fi
for tool in xdotool xwininfo import compare; do
    command -v "$tool" >/dev/null || { echo "$e2e_name: $tool is missing" >&2; exit 1; }
done

export DISPLAY=$VELKARO_E2E_DISPLAY
export QT_QPA_PLATFORM=xcb

work=$(mktemp -d)
pid=
stop_program() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    pid=
}
cleanup() {
    stop_program
    if [ -n "${VELKARO_E2E_SHOTS:-}" ]; then
        mkdir -p "$VELKARO_E2E_SHOTS"
        find "$work" -name '*.png' -exec cp {} "$VELKARO_E2E_SHOTS"/ \; 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$e2e_name: $*" >&2
    import -window root "$work/failure.png" 2>/dev/null || true
    exit 1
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
double_click_first_entry() {
    client_origin "$1"
    xdotool mousemove --sync $((X + 8 + 30)) $((Y + 48 + 8))
    xdotool click --repeat 2 --delay 80 1
}
