#!/usr/bin/env bash
# No program of the build or of the install looks for libraries where a user
# can put files:
#   runpath_test.sh BUILD_DIR CMAKE CXX PROGRAM_LIST VELKARO
#
# PROGRAM_LIST names every executable the build makes, one a line; VELKARO is
# the built product. Their RPATH and RUNPATH entries are read with readelf and
# each must be an absolute folder that only root can change. First the judge
# itself is shown programs linked with run paths it has to refuse.
set -euo pipefail

build=${1:?usage: runpath_test.sh BUILD_DIR CMAKE CXX PROGRAM_LIST VELKARO}
cmake=${2:?}
cxx=${3:?}
program_list=${4:?}
velkaro=${5:?}
# shellcheck source=install_common.sh
source "$(dirname "$0")/install_common.sh"

# The RPATH and RUNPATH values of an ELF file, one a line as "TAG VALUE".
run_paths() {
    LC_ALL=C readelf -d "$1" | sed -n 's/^.*(\(RPATH\|RUNPATH\)) *[^[]*\[\(.*\)\]$/\1 \2/p'
}

# Fails when a folder on the way to PATH, or PATH itself, is not root's or can
# be written by others than its owner.
root_only() { # root_only PATH
    local dir=$1
    while :; do
        [ "$(stat -L -c %u -- "$dir")" = 0 ] || return 1
        [ -z "$(find -L "$dir" -maxdepth 0 -perm /022)" ] || return 1
        [ "$dir" = / ] && return 0
        dir=$(dirname -- "$dir")
    done
}

# Why one entry of a run path could lead to a library a user placed; nothing
# for a trusted entry. The entry is checked as written and with its links
# resolved, so neither a link nor a folder on the way can be swapped.
entry_fault() { # entry_fault ENTRY
    local entry=$1 resolved
    [ -n "$entry" ] || { echo "empty, which means the working folder"; return; }
    [[ $entry != *'$'* ]] || { echo "a \$ token such as \$ORIGIN"; return; }
    [ "${entry:0:1}" = / ] || { echo "relative to the working folder"; return; }
    resolved=$(realpath -e -- "$entry" 2>/dev/null) || { echo "missing"; return; }
    root_only "$entry" && root_only "$resolved" || echo "not a folder only root can change"
}

# The faults of every run-path entry of FILE, one a line; nothing when all are
# trusted or there are none. A file readelf cannot read is a fault too.
run_path_faults() { # run_path_faults FILE
    local tag value entry fault
    LC_ALL=C readelf -d "$1" >/dev/null 2>&1 || { echo "readelf cannot read it"; return; }
    while read -r tag value; do
        value+=:
        while [ -n "$value" ]; do
            entry=${value%%:*}
            value=${value#*:}
            fault=$(entry_fault "$entry")
            [ -z "$fault" ] || echo "$tag entry '$entry': $fault"
        done
    done < <(run_paths "$1")
}

# Succeeds for an ELF file without any RPATH or RUNPATH.
no_run_path() { # no_run_path FILE
    [ -f "$1" ] && LC_ALL=C readelf -d "$1" >/dev/null 2>&1 && [ -z "$(run_paths "$1")" ]
}

check_trusted() { # check_trusted LABEL FILE
    local faults
    faults=$(run_path_faults "$2")
    check "$1 has no run path a user can fill${faults:+ ($faults)}" test -z "$faults"
}

# --- the judge refuses what it must ----------------------------------------
mkdir -p "$work/judge"
echo 'int main() { return 0; }' >"$work/judge/main.cpp"
judged=0
# shellcheck disable=SC2016 # the \$ tokens are meant literally
for case in 'RUNPATH $ORIGIN' 'RUNPATH $ORIGIN/../lib' 'RPATH ${ORIGIN}' 'RUNPATH ::::' \
    'RUNPATH /usr/lib:' 'RUNPATH lib' 'RPATH ./lib' 'RUNPATH /tmp' 'RUNPATH /no/such/folder' \
    'RUNPATH /usr/lib/../../tmp'; do
    tag=${case%% *} value=${case#* }
    dtags=--enable-new-dtags
    [ "$tag" = RPATH ] && dtags=--disable-new-dtags
    out=$work/judge/program$((judged += 1))
    "$cxx" "$work/judge/main.cpp" -o "$out" "-Wl,$dtags" "-Wl,-rpath,$value"
    check "readelf shows $tag [$value]" test "$(run_paths "$out")" = "$tag $value"
    check "$tag [$value] is refused" test -n "$(run_path_faults "$out")"
done
"$cxx" "$work/judge/main.cpp" -o "$work/judge/system" -Wl,-rpath,/usr/lib
check "RUNPATH [/usr/lib], a system folder, is let through" test -z "$(run_path_faults "$work/judge/system")"

# --- every program of the build ----------------------------------------------
check "velkaro is among the built programs" grep -qxF -- "$velkaro" "$program_list"
check "the built velkaro has no RPATH or RUNPATH at all" no_run_path "$velkaro"
while IFS= read -r file; do
    [ -n "$file" ] || continue
    if [ -f "$file" ]; then
        check_trusted "${file#"$build"/}" "$file"
    else
        fail "${file#"$build"/} is listed but not built"
    fi
done <"$program_list"

# --- every ELF file of the install -----------------------------------------
prefix="$work/my programs/\$ORIGIN velkaro"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
check "the installed velkaro has no RPATH or RUNPATH at all" no_run_path "$prefix/velkaro"
while IFS= read -r -d '' file; do
    [ "$(head -c 4 -- "$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || continue
    check_trusted "installed ${file#"$prefix"/}" "$file"
done < <(find "$prefix" -type f -print0)

finish
