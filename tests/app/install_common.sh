# shellcheck shell=bash
# Sourced by the tests that install this build and look at the result: a
# scratch folder in $work, removed on exit, with the home inside it, and checks
# that are counted and reported by finish.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing may go to the real home, whatever a tool called here falls back to.
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
}
check() { # check DESCRIPTION COMMAND...
    local what=$1; shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# Starts PROGRAM from FOLDER on the offscreen platform, with VAR=VALUE pairs
# added to its environment, the arguments in the array run_args, and its
# output in LOG, and stops it after three seconds. Its windows stay open until
# they are closed, so a healthy start returns timeout's 124.
run_args=()
start_in() { # start_in FOLDER LOG PROGRAM [VAR=VALUE...]
    local folder=$1 log=$2 program=$3
    shift 3
    (cd "$folder" && timeout 3 env QT_QPA_PLATFORM=offscreen "$@" "$program" "${run_args[@]}") >"$log" 2>&1
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
