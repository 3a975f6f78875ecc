# shellcheck shell=bash
# Sourced by tools/dev.sh and tools/xvfb-run-tests.sh: runs ctest and counts
# its results.

passed=0
failed=0

# run_ctest ARGS...: runs ctest with ARGS, shows its output and adds its counts
# to $passed and $failed. False when a test failed, when none was found, or
# when ctest printed no count (which counts as one failure).
run_ctest() {
    local - log status=0 line total nfail
    set -o pipefail # ctest's status, not tee's, whatever the caller set
    log=$(mktemp)
    ctest "$@" --output-on-failure 2>&1 | tee "$log" || status=1
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -n "$line" ]; then
        total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
        nfail=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
        passed=$((passed + total - nfail))
        failed=$((failed + nfail))
    else
        failed=$((failed + 1))
        status=1
    fi
    grep -q 'No tests were found' "$log" && status=1
    rm -f "$log"
    return $status
}
