#!/usr/bin/env bash
# A library named like one the program needs, dropped among the question files,
# into the working folder or into a folder named on the command line, is never
# loaded:
#   planted_library_test.sh BUILD_DIR CMAKE CXX VELKARO QT_LIBRARY
#
# The bait stands in for QT_LIBRARY (the real file of a Qt library velkaro
# links): same soname, the same version names, and the real library pulled in
# by its full path, so a program that loaded it would still run, and only the
# mark its constructor leaves would tell. It is planted in the installed
# program's folder and in a working folder, with the subfolders the dynamic
# linker tries for hardware variants, and the installed and the built program
# are started with LD_DEBUG=libs.
set -euo pipefail

build=${1:?usage: planted_library_test.sh BUILD_DIR CMAKE CXX VELKARO QT_LIBRARY}
cmake=${2:?}
cxx=${3:?}
built=${4:?}
real=$(realpath -e -- "${5:?}")
# shellcheck source=install_common.sh
source "$(dirname "$0")/install_common.sh"
work=$(realpath -e -- "$work")
# The search is the program's own; an inherited one would be tested instead.
unset LD_LIBRARY_PATH LD_PRELOAD

# --- the bait --------------------------------------------------------------
bait=$work/bait
mark=$work/mark
mkdir -p "$bait"
soname=$(LC_ALL=C readelf -d "$real" | sed -n 's/^.*(SONAME) *[^[]*\[\(.*\)\]$/\1/p')
mapfile -t versions < <(LC_ALL=C readelf -V "$real" | sed -n '/^Version definition/,/^Version needs/p' \
    | grep -v 'Flags: BASE' | sed -n 's/^.* Rev: .* Name: \(.*\)$/\1/p')
check "the soname of $real ($soname)" test -n "$soname"
check "the version names of $real (${versions[*]})" test ${#versions[@]} -gt 0

{
    printf '%s { global: velkaro_planted; local: *; };\n' "${versions[0]}"
    printf '%s { };\n' "${versions[@]:1}"
} >"$bait/versions.map"
mark_literal=${mark//\\/\\\\}
mark_literal=${mark_literal//\"/\\\"}
cat >"$bait/planted.cpp" <<EOF
#include <dlfcn.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

extern "C" void velkaro_planted() {}

// Appends the path this copy was loaded from to the mark file.
__attribute__((constructor)) static void leaveMark()
{
    Dl_info info{};
    const char *self = dladdr(reinterpret_cast<void *>(&velkaro_planted), &info) && info.dli_fname
        ? info.dli_fname : "?";
    int fd = open("$mark_literal", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)!write(fd, self, strlen(self));
        (void)!write(fd, "\n", 1);
        close(fd);
    }
}
EOF
# A library whose soname is the real file's path, so the bait's DT_NEEDED names
# that path and not the soname the bait answers to itself.
"$cxx" -shared -fPIC -x c++ /dev/null -o "$bait/real.so" "-Wl,-soname,$real"
"$cxx" -shared -fPIC "$bait/planted.cpp" -o "$bait/$soname" "-Wl,-soname,$soname" \
    "-Wl,--version-script,$bait/versions.map" -Wl,--no-as-needed "$bait/real.so"

# Every place the library is planted below FOLDER.
plant() { # plant FOLDER
    local sub
    for sub in . tls x86_64 tls/x86_64 haswell tls/haswell glibc-hwcaps/x86-64-v2 \
        glibc-hwcaps/x86-64-v3 glibc-hwcaps/x86-64-v4; do
        mkdir -p "$1/$sub"
        cp "$bait/$soname" "$1/$sub/"
    done
}

prefix="$work/my programs/\$ORIGIN velkaro"
folder="$work/working folder \${ORIGIN} \$LIB"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
plant "$prefix"
plant "$folder"

# --- the bait works when the search path leads to it -------------------------
status=0
start_in "$folder" "$work/control.log" "$prefix/velkaro" "LD_LIBRARY_PATH=$bait" || status=$?
check "with LD_LIBRARY_PATH at the bait, velkaro still runs (exit $status)" test "$status" -eq 124
check "with LD_LIBRARY_PATH at the bait, the mark appears" grep -qxF -- "$bait/$soname" "$mark"
rm -f "$mark"

# --- and is never loaded from the program's or the working folder ------------
# Fails when PATH is relative or inside the program's or the working folder.
foreign() { # foreign PATH
    case $1 in
    /*) [[ $1 == "$prefix"/* || $1 == "$folder"/* ]] ;;
    *) true ;;
    esac
}

# The paths the dynamic linker printed after WHAT ("trying file=", "calling init: ").
debug_paths() { # debug_paths LOG WHAT
    sed -n "s/^ *[0-9]*:[[:space:]]*$2//p" "$1"
}

start_clean() { # start_clean LABEL FOLDER PROGRAM
    local label=$1 log=$work/$1.log status=0 path tried=0 foreign_paths=() initialised=no
    start_in "$2" "$log" "$3" LD_DEBUG=libs || status=$?
    check "$label keeps running until stopped (exit $status)" test "$status" -eq 124
    check "$label leaves no mark" test ! -e "$mark"
    [ -e "$mark" ] && sed 's/^/  loaded: /' "$mark" >&2
    while IFS= read -r path; do
        tried=$((tried + 1))
        foreign "$path" && foreign_paths+=("$path")
    done < <(debug_paths "$log" 'trying file=')
    while IFS= read -r path; do
        foreign "$path" && foreign_paths+=("$path")
        [ "$(realpath -e -- "$path" 2>/dev/null)" = "$real" ] && initialised=yes
    done < <(debug_paths "$log" 'calling init: ')
    check "$label: LD_DEBUG shows the search ($tried files tried)" test "$tried" -gt 0
    check "$label tries and runs nothing from the two folders${foreign_paths:+ (${#foreign_paths[@]}, first ${foreign_paths[*]:0:3})}" \
        test ${#foreign_paths[@]} -eq 0
    check "$label initialises the system's $soname" test "$initialised" = yes
    check "$label gets as far as the platform plugin" \
        grep -q 'calling init: .*/platforms/libqoffscreen\.so$' "$log"
    [ "$status" -eq 124 ] || grep -v '^ *[0-9]*:' "$log" >&2 || true
    rm -f "$mark"
}

start_clean "the installed velkaro from the working folder" "$folder" "$prefix/velkaro"
start_clean "the installed velkaro from its own folder" "$prefix" "$prefix/velkaro"
start_clean "the built velkaro from the working folder" "$folder" "$built"

# The planted folder named on the command line, from a folder of its own.
printf 'Capital of France\tParis\r\n' >"$folder/capitals.txt"
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
run_args=("$folder")
start_clean "the installed velkaro listing the folder named" "$elsewhere" "$prefix/velkaro"
run_args=("$folder/capitals.txt")
start_clean "the installed velkaro drilling a file of that folder" "$elsewhere" "$prefix/velkaro"
run_args=()

finish
