#!/usr/bin/env bash
# End-to-end: the windows stay on the screen. On X servers of its own (Xvfb
# with openbox) at logical DPIs of 96, 144, 168 and 192, set as a desktop
# sets them (the Xft.dpi resource, which Qt turns into a device pixel ratio),
# and on a small screen, each window's whole frame lies on the screen; a
# window keeps its design position where it fits there, and otherwise moves,
# and shrinks only when it is larger than the screen.
#
#   e2e_screens.sh PATH-TO-VELKARO
set -euo pipefail

program=${1:?usage: e2e_screens.sh PATH-TO-VELKARO}
for tool in Xvfb openbox xrdb xdotool xwininfo xprop import; do
    command -v "$tool" >/dev/null || { echo "e2e_screens: $tool is missing" >&2; exit 1; }
done
export QT_QPA_PLATFORM=xcb
unset QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING

work=$(mktemp -d)
pid= xvfb_pid= openbox_pid=
stop() { # pid...
    for p in "$@"; do
        if [ -n "$p" ]; then
            kill "$p" 2>/dev/null || true
            wait "$p" 2>/dev/null || true
        fi
    done
}
stop_all() { stop "$pid" "$openbox_pid" "$xvfb_pid"; pid= openbox_pid= xvfb_pid=; }
cleanup() {
    stop_all
    if [ -n "${VELKARO_E2E_SHOTS:-}" ]; then
        mkdir -p "$VELKARO_E2E_SHOTS"
        cp "$work"/*.png "$VELKARO_E2E_SHOTS"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "e2e_screens ($case): $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$work/failure-$case.png" 2>/dev/null || true
    exit 1
}

cp "$program" "$work/velkaro"
printf 'Capital of France\tParis\r\n' > "$work/capitals.txt"

# Starts an X server of WIDTHxHEIGHT with openbox and the given Xft.dpi.
start_screen() { # width height dpi
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$work/display")
    printf 'Xft.dpi:\t%s\n' "$3" | xrdb -nocpp -merge
    openbox >/dev/null 2>&1 &
    openbox_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    fail "openbox did not start"
}

wait_for_window() { # title; prints its id
    local id
    for _ in $(seq 200); do # a loaded machine may take seconds
        id=$(xdotool search --onlyvisible --name "^${1//./\\.}\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Sets FX FY FW FH to the window's frame on the screen and CX CY to its client's top left.
frame_of() { # id
    local info extents
    info=$(xwininfo -id "$1")
    CX=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    CY=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    local w h
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"$extents"
    FX=$((CX - left)) FY=$((CY - top)) FW=$((w + left + right)) FH=$((h + top + bottom))
}

near() { [ $(($1 - $2)) -le 2 ] && [ $(($2 - $1)) -le 2 ]; } # within 2 pixels

# Checks a window's frame against its design rectangle in twips, on a
# screen of SW x SH device pixels at DPI.
check_window() { # id title left top width height
    local id=$1 title=$2
    # The design in device pixels: twips at the screen's DPI.
    local dx=$(($3 * dpi / 1440)) dy=$(($4 * dpi / 1440)) dw=$(($5 * dpi / 1440)) dh=$(($6 * dpi / 1440))
    sleep 0.3 # the window manager's last move
    frame_of "$id"
    echo "$case: $title frame ${FW}x${FH}+${FX}+${FY}, design ${dw}x${dh}+${dx}+${dy}"
    [ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le "$sw" ] && [ $((FY + FH)) -le "$sh" ] \
        || fail "$title runs off the ${sw}x${sh} screen: ${FW}x${FH}+${FX}+${FY}"
    if [ $((dx + dw)) -le "$sw" ]; then
        near "$FX" "$dx" && near "$FW" "$dw" || fail "$title left its design position or width although it fits"
    elif [ "$dw" -le "$sw" ]; then
        near $((FX + FW)) "$sw" && near "$FW" "$dw" || fail "$title was not moved just inside the right edge"
    else
        near "$FX" 0 && near "$FW" "$sw" || fail "$title was not shrunk to the screen's width"
    fi
    # A title bar taller than the design's may make a window taller, never
    # lower. A window that had to move sideways may be placed by the window
    # manager, anywhere on the screen.
    if [ $((dx + dw)) -le "$sw" ] && [ $((dy + FH)) -le "$sh" ]; then
        near "$FY" "$dy" || fail "$title left its design position although it fits"
    fi
}

# width height dpi: the four DPIs on a 1280x1024 screen, then small screens.
for screen in "1280 1024 96" "1280 1024 144" "1280 1024 168" "1280 1024 192" "640 480 96" "800 600 144"; do
    read -r sw sh dpi <<<"$screen"
    case=${sw}x${sh}-${dpi}dpi
    start_screen "$sw" "$sh" "$dpi"
    (cd "$work" && exec ./velkaro) >"$work/$case.log" 2>&1 &
    pid=$!
    select_id=$(wait_for_window "SELECT VL FILE") \
        || fail "SELECT VL FILE did not appear: $(kill -0 "$pid" 2>&1 && echo running) $(cat "$work/$case.log")
$(xwininfo -root -tree | grep -E '"' | head)"
    check_window "$select_id" "SELECT VL FILE" 4050 2730 3795 2040
    import -window root "$work/$case-select.png"

    # The first entry: 120 twips from the client's left, 720 from its top.
    xdotool mousemove --sync $((CX + (120 + 450) * dpi / 1440)) $((CY + (720 + 120) * dpi / 1440))
    xdotool click --repeat 2 --delay 80 1
    quiz_id=$(wait_for_window "QUIZ.......") || fail "QUIZ....... did not appear"
    check_window "$quiz_id" "QUIZ......." 930 2235 10245 3690
    import -window root "$work/$case-quiz.png"
    stop_all
done
echo "e2e_screens: passed"
