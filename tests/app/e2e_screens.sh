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
e2e_name=e2e_screens
source "$(dirname "$0")/../../testkit/e2e_lib.sh"
e2e_need "$e2e_name" Xvfb openbox xrdb xdotool xwininfo xprop import
export QT_QPA_PLATFORM=xcb
unset QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING

work=$(mktemp -d)
pid='' x_pid='' wm_pid=''
stop_all() { stop_program; e2e_stop_x; }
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
    if [ -n "${DISPLAY:-}" ]; then import -window root "$work/failure-$case.png" 2>/dev/null || true; fi
    exit 1
}

cp "$program" "$work/velkaro"
printf 'Capital of France\tParis\r\n' > "$work/capitals.txt"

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
    { [ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le "$sw" ] && [ $((FY + FH)) -le "$sh" ]; } \
        || fail "$title runs off the ${sw}x${sh} screen: ${FW}x${FH}+${FX}+${FY}"
    if [ $((dx + dw)) -le "$sw" ]; then
        { near "$FX" "$dx" && near "$FW" "$dw"; } || fail "$title left its design position or width although it fits"
    elif [ "$dw" -le "$sw" ]; then
        { near $((FX + FW)) "$sw" && near "$FW" "$dw"; } || fail "$title was not moved just inside the right edge"
    else
        { near "$FX" 0 && near "$FW" "$sw"; } || fail "$title was not shrunk to the screen's width"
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
    e2e_start_x "$sw" "$sh" "$dpi"
    (cd "$work" && exec ./velkaro) >"$work/$case.log" 2>&1 &
    pid=$!
    select_id=$(wait_for_window "$SELECT_TITLE" 200) \
        || fail "$SELECT_TITLE did not appear: $(kill -0 "$pid" 2>&1 && echo running) $(cat "$work/$case.log")
$(xwininfo -root -tree | grep -E '"' | head)"
    check_window "$select_id" "$SELECT_TITLE" 4050 2730 3795 2040
    import -window root "$work/$case-select.png"

    # The first entry: 120 twips from the client's left, 720 from its top.
    xdotool mousemove --sync $((CX + (120 + 450) * dpi / 1440)) $((CY + (720 + 120) * dpi / 1440))
    xdotool click --repeat 2 --delay 80 1
    quiz_id=$(wait_for_window "$QUIZ_TITLE" 200) || fail "$QUIZ_TITLE did not appear"
    check_window "$quiz_id" "$QUIZ_TITLE" 930 2235 10245 3690
    import -window root "$work/$case-quiz.png"
    stop_all
done
echo "e2e_screens: passed"
