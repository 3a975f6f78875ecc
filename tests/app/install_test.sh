#!/usr/bin/env bash
# The installed program folder, its desktop entry and the CPack archive:
#   install_test.sh BUILD_DIR SAMPLES_DIR CMAKE CPACK
#
# Installs the build into a temporary prefix with a blank in its name,
# registers it with install-desktop-entry.sh under a temporary XDG_DATA_HOME,
# checks what landed where, starts the installed program the way the menu
# would, and packs a tar.gz.
set -euo pipefail

build=${1:?usage: install_test.sh BUILD_DIR SAMPLES_DIR CMAKE CPACK}
samples=${2:?}
cmake=${3:?}
cpack=${4:?}

# shellcheck source=install_common.sh
source "$(dirname "$0")/install_common.sh"
prefix="$work/my programs/velkaro"
data=$work/data

# Width and height from the IHDR chunk, after checking the PNG signature.
png_size() {
    local bytes
    bytes=$(od -An -tx1 -j0 -N24 "$1" | tr -d ' \n')
    [ "${bytes:0:16}" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
    [ "${bytes:24:8}" = 49484452 ] || { echo "no IHDR"; return; }
    echo "$((16#${bytes:32:8}))x$((16#${bytes:40:8}))"
}

# Words in plain ASCII.
is_english() {
    local LC_ALL=C
    [[ $1 =~ ^[[:print:]]+$ && $1 =~ [A-Za-z]{3} ]]
}

# Valid UTF-8 holding kana or kanji (three-byte sequences from E3 to E9).
is_japanese() {
    printf %s "$1" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || return 1
    local LC_ALL=C lead=$'[\xe3-\xe9]'
    [[ $1 =~ $lead ]]
}

# The value of KEY in the [Desktop Entry] group; empty when it is missing.
entry_value() { # entry_value FILE KEY
    awk -v key="$2" '
        /^\[/ { group = $0; next }
        group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$1"
}

# A string value with its escapes (\s \n \t \r \\) undone.
string_value() {
    local value=$1 unescaped='' i ch
    for ((i = 0; i < ${#value}; i++)); do
        ch=${value:i:1}
        if [ "$ch" = "\\" ]; then
            i=$((i + 1))
            case ${value:i:1} in
            s) unescaped+=' ' ;;
            n) unescaped+=$'\n' ;;
            t) unescaped+=$'\t' ;;
            r) unescaped+=$'\r' ;;
            *) unescaped+=${value:i:1} ;;
            esac
        else
            unescaped+=$ch
        fi
    done
    printf '%s' "$unescaped"
}

# The program an Exec value of one quoted argument and the field code %f
# starts: the string escapes undone, then the quoting (\" \` \$ \\ inside
# the quotes) and the doubled %.
exec_path() {
    local unescaped i ch
    unescaped=$(string_value "$1")
    if [ "${unescaped% %f}" = "$unescaped" ]; then
        echo "<no %f to pass the file>"
        return
    fi
    unescaped=${unescaped% %f}
    if [ "${unescaped:0:1}" != '"' ] || [ "${unescaped: -1}" != '"' ] || [ ${#unescaped} -lt 2 ]; then
        echo "<not one quoted argument>"
        return
    fi
    local inner=${unescaped:1:${#unescaped}-2} path=''
    for ((i = 0; i < ${#inner}; i++)); do
        ch=${inner:i:1}
        case $ch in
        "\\") path+=${inner:i+1:1}; i=$((i + 1)) ;;
        '%')
            [ "${inner:i+1:1}" = % ] || { echo "<field code %${inner:i+1:1}>"; return; }
            path+=%; i=$((i + 1)) ;;
        '"' | '`' | '$') echo "<unescaped $ch>"; return ;;
        *) path+=$ch ;;
        esac
    done
    echo "$path"
}

# The program GLib finds for the entry's Exec line, as libfm-qt (pcmanfm-qt)
# looks it up to offer the entry in "Open With".
executable_of() { # executable_of ENTRY
    /usr/bin/python3 -c '
import sys, gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
print(info.get_executable() if info else "<GLib refuses the entry>")' "$1"
}

# The executable a program runs once started with ARGS on the offscreen
# platform: a launcher's exec shows as the program it replaces itself with.
runs_as() { # runs_as PROGRAM ARGS...
    local started exe=
    QT_QPA_PLATFORM=offscreen "$@" >/dev/null 2>&1 &
    started=$!
    for _ in $(seq 30); do
        exe=$(readlink "/proc/$started/exe" 2>/dev/null) || break
        [[ ${exe##*/} == velkaro* ]] && break
        sleep 0.1
    done
    kill "$started" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
    printf '%s' "$exe"
}

# --- cmake --install -------------------------------------------------------
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
check "the executable at the prefix root" test -x "$prefix/velkaro"
check "the desktop-entry script beside it" test -x "$prefix/install-desktop-entry.sh"
check "the desktop entry template" test -f "$prefix/share/velkaro.desktop.in"
metainfos=("$prefix"/share/*.metainfo.xml)
check "one AppStream metainfo file (${metainfos[*]##*/})" test ${#metainfos[@]} -eq 1 -a -f "${metainfos[0]}"
metainfo_name=${metainfos[0]##*/}
sample_files=("$samples"/*.txt)
sample_count=0
for sample in "$samples"/*.txt; do
    name=$(basename "$sample")
    check "sample $name beside the executable, unchanged" cmp -s "$sample" "$prefix/$name"
    sample_count=$((sample_count + 1))
done
check "there are samples to install" test "$sample_count" -gt 0
check "the scalable icon" grep -q '<svg' "$prefix/share/icons/velkaro.svg"
for size in 16 32 48 256; do
    icon=$prefix/share/icons/velkaro-$size.png
    got=$(png_size "$icon" 2>/dev/null || echo missing)
    check "velkaro-$size.png is ${size}x$size (is $got)" test "$got" = "${size}x$size"
done

# --- the desktop entry -----------------------------------------------------
XDG_DATA_HOME=$data bash "$prefix/install-desktop-entry.sh" "$prefix" >/dev/null
desktop=$data/applications/velkaro.desktop
check "the desktop entry is written" test -f "$desktop"
check "Type=Application" test "$(entry_value "$desktop" Type)" = Application
check "a Name" test -n "$(entry_value "$desktop" Name)"
check "Icon=velkaro" test "$(entry_value "$desktop" Icon)" = velkaro
categories=";$(entry_value "$desktop" Categories)"
check "Categories holds Education" test "${categories#*;Education;}" != "$categories"
comment_en=$(entry_value "$desktop" Comment)
comment_ja=$(entry_value "$desktop" 'Comment[ja]')
check "an English Comment ($comment_en)" is_english "$comment_en"
check "a Japanese Comment[ja] ($comment_ja)" is_japanese "$comment_ja"
# The prefix holds a blank, which xdg-open and libfm-qt cannot read in Exec:
# the entry starts a launcher at a plain path.
exec_value=$(entry_value "$desktop" Exec)
program=$(executable_of "$desktop")
check "Exec starts a launcher at a plain path (Exec=$exec_value)" \
    test "$exec_value" = "$data/velkaro/velkaro %f" -a "$program" = "$data/velkaro/velkaro"
check "the launcher is a program on disk" test -x "$program"
check "the launcher runs the installed executable" \
    test "$(runs_as "$program" "${sample_files[0]}")" = "$prefix/velkaro"
check "Path is the install folder" test "$(string_value "$(entry_value "$desktop" Path)")" = "$prefix"
for size in 16 32 48 256; do
    got=$(png_size "$data/icons/hicolor/${size}x$size/apps/velkaro.png" 2>/dev/null || echo missing)
    check "the ${size}x$size theme icon (is $got)" test "$got" = "${size}x$size"
done
check "the scalable theme icon" test -f "$data/icons/hicolor/scalable/apps/velkaro.svg"
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate accepts the entry" desktop-file-validate "$desktop"
else
    echo "skipped: desktop-file-validate is not installed (Debian package desktop-file-utils)"
fi

# --- "Open with" -------------------------------------------------------------
check "MimeType offers plain text and tab-separated files ($(entry_value "$desktop" MimeType))" \
    test "$(entry_value "$desktop" MimeType)" = "text/plain;text/tab-separated-values;"
if command -v update-desktop-database >/dev/null; then
    for type in text/plain text/tab-separated-values; do
        check "mimeinfo.cache offers velkaro.desktop for $type" \
            grep -qxF "$type=velkaro.desktop;" "$data/applications/mimeinfo.cache"
    done
fi

# --- the AppStream metainfo beside the entry --------------------------------
installed_metainfo=$data/metainfo/$metainfo_name
check "the metainfo is registered beside the entry" cmp -s "${metainfos[0]}" "$installed_metainfo"
check "the metainfo launches the entry" \
    grep -qF '<launchable type="desktop-id">velkaro.desktop</launchable>' "$installed_metainfo"
check "the metainfo has a content rating" grep -qF '<content_rating type="oars-1.1"' "$installed_metainfo"
check "the metainfo is named by its id" \
    grep -qF "<id>${metainfo_name%.metainfo.xml}</id>" "$installed_metainfo"
mapfile -t shots < <(sed -n 's|.*<image>.*/\(docs/[^<]*\)</image>.*|\1|p' "$installed_metainfo")
check "the metainfo shows screenshots from docs/ (${shots[*]})" test ${#shots[@]} -gt 0
for shot in "${shots[@]}"; do
    check "$shot is a picture of the project" test -f "$(dirname "$samples")/$shot"
done
if command -v appstreamcli >/dev/null; then
    check "appstreamcli validate accepts the metainfo" appstreamcli validate --no-net "$installed_metainfo"
else
    echo "skipped: appstreamcli is not installed (Debian package appstream)"
fi

# A folder whose path needs no quoting goes into Exec as it is.
plain="$work/plain_folder-1.0+x,y:z@w=v"
cp -a "$prefix" "$plain"
XDG_DATA_HOME=$work/plain-data bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
plain_desktop=$work/plain-data/applications/velkaro.desktop
check "a plain path goes into Exec unquoted ($(entry_value "$plain_desktop" Exec))" \
    test "$(entry_value "$plain_desktop" Exec)" = "$plain/velkaro %f"
check "GLib finds the program of a plain Exec" test "$(executable_of "$plain_desktop")" = "$plain/velkaro"
check "no launcher for a plain path" test ! -e "$work/plain-data/velkaro/velkaro"

# A folder name with every character a shell or an entry would take apart.
odd="$work/odd \$HOME \"quoted\" 'single' \`tick\` 50% back\\slash *?[x] ドリル"
cp -a "$prefix" "$odd"
XDG_DATA_HOME=$work/odd-data bash "$odd/install-desktop-entry.sh" "$odd" >/dev/null
odd_desktop=$work/odd-data/applications/velkaro.desktop
odd_launcher=$(executable_of "$odd_desktop")
check "the odd folder gets a launcher ($odd_launcher)" test "$odd_launcher" = "$work/odd-data/velkaro/velkaro"
check "the launcher runs the odd folder's executable" \
    test "$(runs_as "$odd_launcher" "${sample_files[0]}")" = "$odd/velkaro"
check "Path escapes \\" test "$(string_value "$(entry_value "$odd_desktop" Path)")" = "$odd"
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate accepts the escaped entry" desktop-file-validate "$odd_desktop"
fi

# A folder named in no encoding (82 A0 is あ in Shift-JIS, FF valid in none):
# an entry holds UTF-8 only, so the launcher holds the name and Path is left
# out.
sjis="$work/"$'\x82\xa0 words \xff'
cp -a "$prefix" "$sjis"
XDG_DATA_HOME=$work/sjis-data bash "$sjis/install-desktop-entry.sh" "$sjis" >/dev/null
sjis_desktop=$work/sjis-data/applications/velkaro.desktop
check "a folder named in no encoding gets a launcher" \
    test "$(executable_of "$sjis_desktop")" = "$work/sjis-data/velkaro/velkaro"
check "the launcher runs the executable of the folder named in no encoding" \
    test "$(runs_as "$work/sjis-data/velkaro/velkaro" "${sample_files[0]}")" = "$sjis/velkaro"
check "no Path for a folder named in no encoding" test -z "$(entry_value "$sjis_desktop" Path)"
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate accepts the entry of a folder named in no encoding" \
        desktop-file-validate "$sjis_desktop"
fi

# Where the launcher's own path would need quoting, Exec is one quoted
# argument, which only GLib's launchers read (and not with a %).
XDG_DATA_HOME="$work/quoted data" bash "$odd/install-desktop-entry.sh" "$odd" >/dev/null 2>"$work/quoted.log"
quoted_desktop="$work/quoted data/applications/velkaro.desktop"
check "Exec escapes \$ \" \` \\ and % ($(entry_value "$quoted_desktop" Exec))" \
    test "$(exec_path "$(entry_value "$quoted_desktop" Exec)")" = "$odd/velkaro"
check "the install warns that xdg-open may not start it" grep -q xdg-open "$work/quoted.log"
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate accepts the quoted entry" desktop-file-validate "$quoted_desktop"
fi

# --- the installed program runs from its folder, as the menu starts it ------
status=0
start_in "$(entry_value "$desktop" Path)" "$work/run.log" "$program" || status=$?
check "the installed program keeps running until stopped (exit $status)" test "$status" -eq 124
[ "$status" -eq 124 ] || cat "$work/run.log" >&2
# With a file elsewhere, as "Open with" starts it.
mkdir -p "$work/my words"
printf 'Capital of France\tParis\r\n' >"$work/my words/capitals.txt"
status=0
run_args=("$work/my words/capitals.txt")
start_in "$(entry_value "$desktop" Path)" "$work/run-file.log" "$program" || status=$?
run_args=()
check "the installed program given a file keeps running until stopped (exit $status)" test "$status" -eq 124
[ "$status" -eq 124 ] || cat "$work/run-file.log" >&2

# --- cpack -G TGZ ----------------------------------------------------------
mkdir -p "$work/package"
"$cpack" -G TGZ --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack -G TGZ"; }
archives=("$work/package"/*.tar.gz)
if [ -f "${archives[0]}" ] && [ ${#archives[@]} -eq 1 ]; then
    pass "one tar.gz: $(basename "${archives[0]}")"
    listing=$(tar -tvzf "${archives[0]}")
    check "the archive holds the executable, executable" \
        grep -Eq '^-rwx.* [^/]+/velkaro$' <<<"$listing"
    for sample in "$samples"/*.txt; do
        check "the archive holds $(basename "$sample")" grep -q "/$(basename "$sample")\$" <<<"$listing"
    done
    check "the archive holds the icons" grep -q '/share/icons/velkaro-256.png$' <<<"$listing"
    check "the archive holds the desktop-entry script" grep -q '/install-desktop-entry.sh$' <<<"$listing"
    check "the archive holds the metainfo" grep -qF "/share/$metainfo_name" <<<"$listing"
else
    fail "cpack made no single tar.gz (${archives[*]})"
fi

finish
