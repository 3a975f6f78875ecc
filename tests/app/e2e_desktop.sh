#!/usr/bin/env bash
# Runs one end-to-end test against the desktop's real daemons: a private
# session bus, the accessibility bus (at-spi2-core) and, with --input-method,
# ibus with its anthy engine typing hiragana (--input-method=fcitx5: fcitx5
# with mozc, what Debian's Japanese desktop installs); with --screen-reader,
# Orca speaking through speech-dispatcher into a silent sound device. Every
# daemon is started here and stopped by its process id when the test ends;
# the private bus activates nothing, so no daemon starts behind the test's
# back. mozc runs for an ordinary user only: run as root, the test with
# fcitx5 runs as nobody.
#
#   e2e_desktop.sh [--input-method[=ibus|fcitx5] | --screen-reader] PATH-TO-VELKARO TEST.py
#
# TEST.py runs under Debian's /usr/bin/python3 (the one with the gi bindings)
# with the program's path as its argument and the buses in its environment;
# a TEST.sh runs the same way under bash.
# The display comes from VELKARO_E2E_DISPLAY (tools/xvfb-run-tests.sh starts
# one). Without it the test is skipped (77), except under CI, where it fails.
# Set VELKARO_E2E_SHOTS to a folder to keep the screenshots (and Orca's log).
set -euo pipefail

input_method=
screen_reader=false
case "${1:-}" in
--input-method | --input-method=ibus) input_method=ibus; shift ;;
--input-method=fcitx5) input_method=fcitx5; shift ;;
--screen-reader) screen_reader=true; shift ;;
esac
usage="usage: e2e_desktop.sh [--input-method[=ibus|fcitx5] | --screen-reader] PATH-TO-VELKARO TEST.py"
program=${1:?$usage}
test_script=${2:?$usage}
name=$(basename "${test_script%.*}")

say() { echo "$name: $*" >&2; }

source "$(dirname "$0")/e2e_lib.sh"
[ -n "${VELKARO_E2E_DISPLAY:-}" ] || e2e_skip "$name" "VELKARO_E2E_DISPLAY is not set"

if [ "$input_method" = fcitx5 ] && [ "$(id -u)" -eq 0 ]; then
    # The whole session as nobody, from copies nobody can read wherever the
    # build lies.
    command -v setpriv >/dev/null || { say "setpriv is missing"; exit 1; }
    staged=$(mktemp -d)
    trap 'rm -rf "$staged"' EXIT
    here=$(dirname "$0")
    cp "$0" "$here/e2e_lib.sh" "$here/desktop.py" "$here/orca_line_buffered.py" "$test_script" "$staged/"
    cp "$program" "$staged/velkaro"
    mkdir "$staged/shots"
    chown -R 65534:65534 "$staged"
    status=0
    VELKARO_E2E_SHOTS=${VELKARO_E2E_SHOTS:+$staged/shots} setpriv --reuid=65534 --regid=65534 --clear-groups \
        bash "$staged/$(basename "$0")" --input-method=fcitx5 "$staged/velkaro" \
        "$staged/$(basename "$test_script")" || status=$?
    if [ -n "${VELKARO_E2E_SHOTS:-}" ]; then
        mkdir -p "$VELKARO_E2E_SHOTS"
        cp "$staged"/shots/* "$VELKARO_E2E_SHOTS"/ 2>/dev/null || true
    fi
    exit $status
fi

needed=(dbus-daemon dbus-send xdotool import compare /usr/bin/python3
        /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd)
[ "$input_method" = ibus ] && needed+=(ibus-daemon ibus gsettings)
[ "$input_method" = fcitx5 ] && needed+=(fcitx5 pgrep)
$screen_reader && needed+=(/usr/bin/orca speech-dispatcher pgrep)
for tool in "${needed[@]}"; do
    command -v "$tool" >/dev/null || { say "$tool is missing"; exit 1; }
done
/usr/bin/python3 -c 'import gi, pyatspi' 2>/dev/null \
    || { say "Debian's python3 cannot import gi and pyatspi (python3-gi, python3-pyatspi)"; exit 1; }

export DISPLAY=$VELKARO_E2E_DISPLAY
export VELKARO_E2E_WORK
VELKARO_E2E_WORK=$(mktemp -d)
work=$VELKARO_E2E_WORK
# The daemons keep their settings and sockets under these; none may meet
# another session's.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Settings in a file under HOME: dconf would need a daemon started by activation.
export GSETTINGS_BACKEND=keyfile
unset AT_SPI_BUS_ADDRESS IBUS_ADDRESS DBUS_SESSION_BUS_ADDRESS QT_IM_MODULE XMODIFIERS

daemons=()
daemon_names=()
daemon_graces=()

# The process ids of every descendant of a process, from /proc.
descendants() {
    local parent=$1 stat line fields
    for stat in /proc/[0-9]*/stat; do
        { read -r line < "$stat"; } 2>/dev/null || continue
        # The command name in parentheses may hold blanks; the parent id is
        # the second field after it.
        fields=(${line##*) })
        if [ "${fields[1]}" = "$parent" ]; then
            local child=${stat#/proc/}
            child=${child%/stat}
            echo "$child"
            descendants "$child"
        fi
    done
}

# Ends a daemon and whatever it started, each by its own id, and waits for
# them (at most GRACE tenths of a second, 5 s unless given, then SIGKILL).
stop_tree() {
    local pid=$1 grace=${2:-50} tree p
    tree=("$pid" $(descendants "$pid"))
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

cleanup() {
    local i
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do stop_tree "${daemons[i]}" "${daemon_graces[i]}"; done
    stop_speech
    if [ "$input_method" = fcitx5 ]; then stop_mozc; fi
    if [ -n "${VELKARO_E2E_SHOTS:-}" ]; then
        mkdir -p "$VELKARO_E2E_SHOTS"
        cp "$work"/*.png "$VELKARO_E2E_SHOTS"/ 2>/dev/null || true
        cp "$work"/orca.log "$VELKARO_E2E_SHOTS"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# speech-dispatcher leaves the process tree of Orca, which starts it; it is
# stopped by the id in its pid file.
stop_speech() {
    local speech
    speech=$(cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null || true)
    [ -n "$speech" ] && stop_tree "$speech"
    return 0
}

# mozc's server leaves the process tree of fcitx5 too; it is this session's
# by its HOME.
stop_mozc() {
    local p
    for p in $(pgrep -u "$(id -u)" -x mozc_server); do
        tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qxF "HOME=$HOME" && stop_tree "$p"
    done
    return 0
}

show_daemon_log() {
    if [ -s "$work/daemons.log" ]; then
        say "what the daemons said:"
        sed 's/^/    /' "$work/daemons.log" >&2
    fi
}

give_up() {
    say "$*"
    show_daemon_log
    exit 1
}

# Keeps the id of the daemon just started in the background, with the tenths
# of a second it gets to end (5 s unless given).
started() {
    daemons+=($!)
    daemon_names+=("$1")
    daemon_graces+=("${2:-50}")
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

# The session bus, with no service folders: it starts nothing on demand.
cat > "$work/session.conf" <<EOF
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
EOF
dbus-daemon --config-file="$work/session.conf" --nofork --print-address=3 \
    3>"$work/session-address" 2>>"$work/daemons.log" &
started dbus-daemon
wait_for "the session bus's address" grep -q . "$work/session-address"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/session-address")

# The accessibility bus as a desktop session starts it, but without DISPLAY:
# it would otherwise publish its address on the shared X server's root window.
(unset DISPLAY; exec /usr/libexec/at-spi-bus-launcher --launch-immediately) 2>>"$work/daemons.log" &
started at-spi-bus-launcher
wait_for "the accessibility bus" has_owner "$DBUS_SESSION_BUS_ADDRESS" org.a11y.Bus
a11y_address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress | tr -d ' ')
[ -n "$a11y_address" ] || give_up "the accessibility bus gave no address"
AT_SPI_BUS_ADDRESS=$a11y_address /usr/libexec/at-spi2-registryd 2>>"$work/daemons.log" &
started at-spi2-registryd
wait_for "the accessibility registry" has_owner "$a11y_address" org.a11y.atspi.Registry

if [ "$input_method" = ibus ]; then
    # Debian's anthy starts in Latin mode, where keys pass straight through.
    gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0 2>>"$work/daemons.log" \
        || give_up "anthy's settings cannot be written: is ibus-anthy installed?"
    # The engine is a python3 script: Debian's, with gi, must come first.
    PATH=/usr/bin:/bin:$PATH ibus-daemon --single --panel=disable --emoji-extension=disable \
        >>"$work/daemons.log" 2>&1 &
    started ibus-daemon
    # It prints an address only once the daemon has written one.
    ibus_listening() { [[ "$(timeout 2 ibus address)" == unix:* ]]; }
    wait_for "ibus-daemon's address" ibus_listening
    export IBUS_ADDRESS
    IBUS_ADDRESS=$(timeout 2 ibus address)
    anthy_listed() { grep -q '^ *anthy - ' <<<"$(timeout 2 ibus list-engine)"; }
    wait_for "the anthy engine in ibus (is ibus-anthy installed?)" anthy_listed
    # Its exit status says nothing (1 on success too); what it set does.
    timeout 5 ibus engine anthy || true
    anthy_on() { [ "$(timeout 2 ibus engine)" = anthy ]; }
    wait_for "ibus to switch to anthy" anthy_on
    export VELKARO_E2E_INPUT_METHOD=ibus
fi

if [ "$input_method" = fcitx5 ]; then
    # mozc in hiragana, on from the start in every window, without the
    # panel's pop-ups.
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    printf '%s\n' '[Groups/0]' 'Name=Default' 'Default Layout=us' 'DefaultIM=mozc' '' \
        '[Groups/0/Items/0]' 'Name=keyboard-us' 'Layout=' '' '[Groups/0/Items/1]' 'Name=mozc' 'Layout=' '' \
        '[GroupOrder]' '0=Default' > "$XDG_CONFIG_HOME/fcitx5/profile"
    printf '%s\n' '[Behavior]' 'ActiveByDefault=True' 'ShareInputState=No' \
        'ShowInputMethodInformation=False' > "$XDG_CONFIG_HOME/fcitx5/config"
    # Its X input method server would be the shared X server's.
    fcitx5 --disable=wayland,waylandim,notificationitem,kimpanel,xim >>"$work/daemons.log" 2>&1 &
    started fcitx5
    wait_for "fcitx5 on the session bus" has_owner "$DBUS_SESSION_BUS_ADDRESS" org.fcitx.Fcitx5
    export VELKARO_E2E_INPUT_METHOD=fcitx5
fi

if $screen_reader; then
    # Orca waits for as long as another Orca of the same user runs anywhere on
    # the machine: wait here for that one to end, not forever.
    others() { pgrep -u "$(id -u)" -x orca; }
    for _ in $(seq 600); do
        others >/dev/null || break
        sleep 0.1
    done
    others >/dev/null && give_up "another Orca of this user still runs after 60 s: $(others | tr '\n' ' ')"
    # Speech must go to a device that opens: with the default sound server
    # Orca stops speaking after the first utterance.
    mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$work/orca-settings"
    printf '%s\n' 'AudioOutputMethod "alsa"' 'AudioALSADevice "null"' \
        'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' 'DefaultModule espeak-ng' \
        'DefaultLanguage "en"' > "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
    export VELKARO_E2E_SPEECH_LOG=$work/orca.log
    # Orca writes its debug file line by line here, so the test can follow
    # what it speaks, and its process is named orca, the name by which Orcas
    # find each other.
    /usr/bin/python3 "$(dirname "$0")/orca_line_buffered.py" \
        --debug-file "$VELKARO_E2E_SPEECH_LOG" -u "$work/orca-settings" >>"$work/daemons.log" 2>&1 &
    # It ends on SIGTERM only once it is done speaking, if ever.
    started orca 5
    wait_for "Orca to start" grep -q 'Screen reader on' "$VELKARO_E2E_SPEECH_LOG"
fi

status=0
case "$test_script" in
*.sh) bash "$test_script" "$program" || status=$? ;;
*) /usr/bin/python3 -B "$test_script" "$program" || status=$? ;;
esac
[ $status -eq 0 ] || show_daemon_log
exit $status
