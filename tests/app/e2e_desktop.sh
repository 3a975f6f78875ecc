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
e2e_name=$(basename "${test_script%.*}")

# A copy run as nobody is told where the copy of the library is.
# shellcheck source=../../testkit/e2e_lib.sh
source "${VELKARO_E2E_LIB:-$(dirname "$0")/../../testkit/e2e_lib.sh}"
[ -n "${VELKARO_E2E_DISPLAY:-}" ] || e2e_skip "$e2e_name" "VELKARO_E2E_DISPLAY is not set"

if [ "$input_method" = fcitx5 ] && [ "$(id -u)" -eq 0 ]; then
    # The whole session as nobody, from copies nobody can read wherever the
    # build lies.
    e2e_need "$e2e_name" setpriv
    staged=$(mktemp -d)
    trap 'rm -rf "$staged"' EXIT
    here=$(dirname "$0")
    cp "$0" "$here/../../testkit/e2e_lib.sh" "$VELKARO_EXPECTED_TEXTS" "$here/desktop.py" \
        "$here/orca_line_buffered.py" "$test_script" "$staged/"
    cp "$program" "$staged/velkaro"
    mkdir "$staged/shots"
    chown -R 65534:65534 "$staged"
    status=0
    VELKARO_E2E_SHOTS=${VELKARO_E2E_SHOTS:+$staged/shots} VELKARO_E2E_LIB=$staged/e2e_lib.sh \
        VELKARO_EXPECTED_TEXTS=$staged/$(basename "$VELKARO_EXPECTED_TEXTS") setpriv --reuid=65534 --regid=65534 --clear-groups \
        bash "$staged/$(basename "$0")" --input-method=fcitx5 "$staged/velkaro" \
        "$staged/$(basename "$test_script")" || status=$?
    if [ -n "${VELKARO_E2E_SHOTS:-}" ]; then
        mkdir -p "$VELKARO_E2E_SHOTS"
        cp "$staged"/shots/* "$VELKARO_E2E_SHOTS"/ 2>/dev/null || true
    fi
    exit $status
fi

needed=("${BUS_TOOLS[@]}" xdotool import compare /usr/bin/python3)
[ "$input_method" = ibus ] && needed+=(ibus-daemon ibus gsettings)
[ "$input_method" = fcitx5 ] && needed+=(fcitx5 pgrep)
$screen_reader && needed+=(/usr/bin/orca speech-dispatcher pgrep)
e2e_need "$e2e_name" "${needed[@]}"
e2e_need_atspi "$e2e_name"

export DISPLAY=$VELKARO_E2E_DISPLAY
export VELKARO_E2E_WORK
VELKARO_E2E_WORK=$(mktemp -d)
work=$VELKARO_E2E_WORK
e2e_private_home

# shellcheck disable=SC2317 # reached through the EXIT trap
cleanup() {
    stop_daemons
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
# shellcheck disable=SC2317 # called by cleanup
stop_speech() {
    local speech
    speech=$(cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null || true)
    [ -n "$speech" ] && e2e_stop "$speech"
    return 0
}

# mozc's server leaves the process tree of fcitx5 too; it is this session's
# by its HOME.
# shellcheck disable=SC2317 # called by cleanup
stop_mozc() {
    local p
    for p in $(pgrep -u "$(id -u)" -x mozc_server); do
        tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qxF "HOME=$HOME" && e2e_stop "$p"
    done
    return 0
}

e2e_start_buses

if [ "$input_method" = ibus ]; then
    # Debian's anthy starts in Latin mode, where keys pass straight through.
    gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0 2>>"$work/daemons.log" \
        || give_up "anthy's settings cannot be written: is ibus-anthy installed?"
    # The engine is a python3 script: Debian's, with gi, must come first.
    PATH=/usr/bin:/bin:$PATH ibus-daemon --single --panel=disable --emoji-extension=disable \
        >>"$work/daemons.log" 2>&1 &
    started ibus-daemon
    # It prints an address only once the daemon has written one.
    # shellcheck disable=SC2317 # called by wait_for
    ibus_listening() { [[ "$(timeout 2 ibus address)" == unix:* ]]; }
    wait_for "ibus-daemon's address" ibus_listening
    export IBUS_ADDRESS
    IBUS_ADDRESS=$(timeout 2 ibus address)
    # shellcheck disable=SC2317 # called by wait_for
    anthy_listed() { grep -q '^ *anthy - ' <<<"$(timeout 2 ibus list-engine)"; }
    wait_for "the anthy engine in ibus (is ibus-anthy installed?)" anthy_listed
    # Its exit status says nothing (1 on success too); what it set does.
    timeout 5 ibus engine anthy || true
    # shellcheck disable=SC2317 # called by wait_for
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
