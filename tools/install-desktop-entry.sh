#!/usr/bin/env bash
# Registers an installed VELKARO! folder in the current user's desktop menu and
# "Open with", or takes that registration away again:
#   install-desktop-entry.sh INSTALL_DIR
#   install-desktop-entry.sh --remove
# Writes below ${XDG_DATA_HOME:-~/.local/share} and, so that the programs that
# open the entry's file types now stay their defaults, into
# ${XDG_CONFIG_HOME:-~/.config}/mimeapps.list; no root needed. What it adds is
# listed in velkaro/installed under the data folder, which --remove reads.
set -euo pipefail

data=${XDG_DATA_HOME:-$HOME/.local/share}
config=${XDG_CONFIG_HOME:-$HOME/.config}
apps=$data/applications
entry=$apps/velkaro.desktop
own=$data/velkaro
record=$own/installed
launcher=$own/velkaro
defaults=$config/mimeapps.list

# The record, one line a thing, its fields split by Tab:
#   dir PATH                      a folder the install made
#   file PATH                     a file it wrote
#   cache PATH                    a mimeinfo.cache it made
#   group PATH sep|nosep          a [Default Applications] header it added to
#                                 PATH, after a blank line of its own or not
#   default PATH TYPE PRIOR NEW   TYPE's default line it set from PRIOR ("-":
#                                 none) to NEW
note() {
    local line
    line=$(IFS=$'\t' && printf '%s' "$*")
    [ -f "$record" ] && grep -qxF -- "$line" "$record" && return 0
    printf '%s\n' "$line" >>"$record"
}

# Makes DIR and the folders above it that are missing, and notes them.
make_dir() {
    local dir=$1 missing=()
    while [ ! -e "$dir" ] && [ ! -L "$dir" ]; do
        missing=("$dir" "${missing[@]}")
        dir=$(dirname "$dir")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    mkdir -p "${missing[-1]}"
    for dir in "${missing[@]}"; do note dir "$dir"; done
}

# Rewrites FILE (the file itself where FILE is a link to it) with the output
# of AWK-PROGRAM, which reads the file twice, keeping its mode.
rewrite() { # rewrite FILE AWK-PROGRAM [-v VAR=VALUE...]
    local file=$1 program=$2 target new
    shift 2
    target=$(readlink -f -- "$file")
    new=$(mktemp "$target.XXXXXX")
    chmod --reference="$target" "$new"
    awk "$@" "$program" "$target" "$target" >"$new" || { rm -f "$new"; return 1; }
    mv -f "$new" "$target"
}

# What the awk programs share: where a line is in the file as GLib reads
# groups and keys.
# shellcheck disable=SC2016 # awk's own $0, not the shell's
awk_keys='
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    function key_of(s) { return index(s, "=") ? trim(substr(s, 1, index(s, "=") - 1)) : "" }
    function value_of(s) { return trim(substr(s, index(s, "=") + 1)) }
    /^[ \t]*\[/ { in_group = trim($0) == "[Default Applications]" }
'

# The value of TYPE's line in FILE's [Default Applications], where GLib takes
# the last one; fails when there is none.
default_line() { # default_line FILE TYPE
    [ -f "$1" ] || return 1
    awk -v type="$2" "$awk_keys"'
        !/^[ \t]*\[/ && in_group && key_of($0) == type { value = value_of($0); found = 1 }
        END { if (!found) exit 1; print value }
    ' "$1"
}

# Sets TYPE's last line in [Default Applications] to VALUE, or takes it away
# where VALUE is empty. A new line goes after the last key of the last such
# group, which is added at the end where there is none.
set_default() { # set_default FILE TYPE VALUE
    local file=$1 type=$2 value=$3 sep=nosep
    if [ ! -e "$file" ]; then
        make_dir "$(dirname "$file")"
        : >"$file"
        note file "$file"
    fi
    if [ -n "$value" ] && ! grep -qE '^[ \t]*\[Default Applications\][ \t\r]*$' "$file"; then
        [ -n "$(tail -c 1 "$file")" ] && printf '\n' >>"$file"
        [ -n "$(tail -n 1 "$file")" ] && { printf '\n' >>"$file"; sep=sep; }
        printf '[Default Applications]\n' >>"$file"
        note group "$file" "$sep"
    fi
    # shellcheck disable=SC2016
    rewrite "$file" "$awk_keys"'
        NR == FNR {
            if (/^[ \t]*\[/) { if (in_group) { group = FNR; after = FNR } }
            else if (in_group && key_of($0) == type) line = FNR
            else if (in_group && trim($0) != "") after = FNR
            next
        }
        FNR == line { if (value != "") print type "=" value; next }
        { print }
        !line && value != "" && FNR == after { print type "=" value }
    ' -v type="$type" -v value="$value"
}

# The program GIO opens TYPE with, as a file manager's double-click does;
# empty when there is none.
current_default() { # current_default TYPE
    LC_ALL=C gio mime "$1" 2>/dev/null | sed -n '1s/^Default application for .*: //p' || true
}

# The program xdg-open opens TYPE with, where xdg-utils is installed. Outside
# a desktop it reads only the first program of a default line.
xdg_default() { # xdg_default TYPE
    command -v xdg-mime >/dev/null || return 0
    xdg-mime query default "$1" 2>/dev/null || true
}

# The types the entry offers to open.
entry_types() { # entry_types TEMPLATE
    local types
    types=$(sed -n 's/^MimeType=//p' "$1")
    tr ';' '\n' <<<"$types" | sed '/^$/d'
}

# A path any launcher takes as one word: no quoting, no escaping, nothing a
# shell would expand.
plain_path() {
    local LC_ALL=C
    [[ $1 =~ ^/[A-Za-z0-9/._+,:@=-]*$ ]]
}

# --- --remove -------------------------------------------------------------
remove() {
    if [ ! -f "$record" ]; then
        echo "VELKARO! is not registered for this user (no $record)"
        [ ! -e "$entry" ] || echo "$entry is from an older install: install again, then remove"
        return 0
    fi
    local kind path a b c current
    local -a dirs=() files=() caches=() groups=()
    # A default goes back only while it is still the one written.
    while IFS=$'\t' read -r kind path a b c; do
        case $kind in
        default)
            current=$(default_line "$path" "$a") || continue
            [ "$current" = "$c" ] || continue
            [ "$b" = - ] && b=
            set_default "$path" "$a" "$b"
            ;;
        group) groups+=("$path"$'\t'"$a") ;;
        file) files+=("$path") ;;
        cache) caches+=("$path") ;;
        dir) dirs+=("$path") ;;
        esac
    done <"$record"

    local group
    for group in "${groups[@]}"; do
        path=${group%$'\t'*}
        [ -f "$path" ] || continue
        # Only a header that still heads no key, and its own blank line.
        # shellcheck disable=SC2016
        rewrite "$path" "$awk_keys"'
            NR == FNR {
                if (/^[ \t]*\[/) { if (in_group) { header = FNR; empty = 1 } }
                else if (in_group && trim($0) != "") empty = 0
                next
            }
            header && empty && (FNR == header || (sep == "sep" && FNR == header - 1)) { next }
            { print }
        ' -v sep="${group##*$'\t'}"
    done
    for path in "${files[@]}"; do
        if [ "${path##*/}" = mimeapps.list ]; then
            # The user may have added defaults of their own since.
            [ -f "$path" ] && ! grep -q '[^[:space:]]' "$path" && rm -f "$path"
        else
            rm -f "$path"
        fi
    done
    [ -d "$data/icons/hicolor" ] && touch "$data/icons/hicolor"
    if command -v update-desktop-database >/dev/null && [ -d "$apps" ]; then
        update-desktop-database "$apps" || true
    fi
    for path in "${caches[@]}"; do
        compgen -G "${path%/*}/*.desktop" >/dev/null || rm -f "$path"
    done
    rm -f "$record"
    local i
    for ((i = ${#dirs[@]} - 1; i >= 0; i--)); do
        rmdir "${dirs[i]}" 2>/dev/null || true
    done
    echo "VELKARO! taken out of the menu and \"Open with\""
}

if [ "${1:-}" = --remove ]; then
    [ $# -eq 1 ] || { echo "usage: install-desktop-entry.sh --remove" >&2; exit 2; }
    remove
    exit 0
fi

# --- install --------------------------------------------------------------
[ $# -eq 1 ] || { echo "usage: install-desktop-entry.sh INSTALL_DIR | --remove" >&2; exit 2; }
dir=$(cd "$1" && pwd)
[ -x "$dir/velkaro" ] || { echo "no velkaro in $dir" >&2; exit 1; }
for path in "$dir" "$data" "$config"; do
    case $path in
    *$'\n'* | *$'\t'*)
        echo "a folder name with a line break or a Tab cannot go into a desktop entry or its record: $path" >&2
        exit 1
        ;;
    esac
done
template=$dir/share/velkaro.desktop.in
command -v gio >/dev/null || {
    echo "gio (Debian package libglib2.0-bin) is needed to keep your default programs; nothing was written" >&2
    exit 1
}
mapfile -t types < <(entry_types "$template")

# What opens each type now, the entry of an earlier install left out (and put
# back where the install stops before writing anything).
previous=
if [ -e "$entry" ]; then
    previous=$entry.previous
    mv -f "$entry" "$previous"
fi
refuse() {
    echo "$1; nothing was written" >&2
    [ -z "$previous" ] || mv -f "$previous" "$entry"
    exit 1
}
declare -A before=() before_xdg=()
# A type the entry is to leave alone: nothing opened it before, or the user
# chose the entry for it already (which the hidden entry hides from GIO).
opened_before() {
    [ -n "${before[$1]}" ] && [ "${before[$1]}" != velkaro.desktop ] || return 1
    local line
    line=$(default_line "$defaults" "$1") || return 0
    [[ ";$line;" != *";velkaro.desktop;"* ]]
}
for type in "${types[@]}"; do
    before[$type]=$(current_default "$type")
    before_xdg[$type]=$(xdg_default "$type")
done

# The types the user has pinned nothing for: the entry, being the user's own,
# would come first for them. The current program is pinned instead.
pin=()
for type in "${types[@]}"; do
    opened_before "$type" || continue
    default_line "$defaults" "$type" >/dev/null || pin+=("$type")
done
if [ ${#pin[@]} -gt 0 ]; then
    # Checked by trying, as permissions do not stop root.
    probe_dir=$config
    while [ ! -e "$probe_dir" ]; do probe_dir=$(dirname "$probe_dir"); done
    if ! { [ -d "$probe_dir" ] && probe=$(mktemp "$probe_dir/.velkaro.XXXXXX" 2>/dev/null) && rm -f "$probe"; } \
        || { [ -e "$defaults" ] && ! { [ -f "$defaults" ] && [ -w "$defaults" ]; }; }; then
        refuse "cannot write $defaults, where your default programs for ${pin[*]} are kept"
    fi
fi

make_dir "$own"
[ -z "$previous" ] || rm -f "$previous"
note file "$entry"

# Puts the program that opened TYPE before first in TYPE's line of the user's
# list, before the programs named there already, and notes it.
keep_default() { # keep_default TYPE
    local type=$1 prior value old_prior id ids=()
    prior=$(default_line "$defaults" "$type") || prior=
    value="${before[$type]};"
    IFS=';' read -ra ids <<<"$prior"
    for id in "${ids[@]}"; do
        [ -z "$id" ] || [ "$id" = "${before[$type]}" ] || value+="$id;"
    done
    # A line this install wrote earlier goes back to what was there before it.
    old_prior=$(awk -F '\t' -v path="$defaults" -v type="$type" -v written="$prior" '
        $1 == "default" && $2 == path && $3 == type && $5 == written { print $4; exit }' "$record")
    set_default "$defaults" "$type" "$value" || return 1
    note default "$defaults" "$type" "${old_prior:-${prior:--}}" "$value"
}
for type in "${pin[@]}"; do keep_default "$type"; done

# The Exec line: the program's path where it needs no quoting, else a launcher
# at a plain path, as xdg-open and libfm-qt take Exec's first word literally.
program=$dir/velkaro
if plain_path "$program"; then
    exec_value=$program
    rm -f "$launcher"
elif plain_path "$launcher"; then
    {
        echo '#!/bin/sh'
        echo "# Starts VELKARO! for its desktop entry, as the program's path needs quoting."
        printf "exec '%s' \"\$@\"\n" "${program//\'/\'\\\'\'}"
    } >"$launcher"
    chmod 755 "$launcher"
    note file "$launcher"
    exec_value=$launcher
else
    # One quoted argument, which only GLib's launchers read: inside the quotes
    # \ " ` $ take a backslash, then the value's own escaping doubles every
    # backslash, and % is doubled.
    b="\\"
    exec_value=${program//"$b"/"$b$b$b$b"}
    for c in '"' '`' '$'; do
        exec_value=${exec_value//"$c"/"$b$b$c"}
    done
    exec_value="\"${exec_value//%/%%}\""
    echo "warning: $launcher needs quoting, so xdg-open and pcmanfm-qt may not start the entry" >&2
fi
work_dir=${dir//\\/\\\\}
valid_utf8=1
iconv -f UTF-8 -t UTF-8 <<<"$dir" >/dev/null 2>&1 || valid_utf8=

make_dir "$apps"
while IFS= read -r line || [ -n "$line" ]; do
    case $line in
    # An entry holds UTF-8 only; the program finds its folder by itself.
    Path=*) [ -n "$valid_utf8" ] || continue ;;
    esac
    line=${line//@VELKARO_EXEC@/"$exec_value"}
    line=${line//@VELKARO_DIR@/"$work_dir"}
    printf '%s\n' "$line"
done <"$template" >"$entry.new"
mv -f "$entry.new" "$entry"

# Beside the entry, for software centres.
make_dir "$data/metainfo"
for metainfo in "$dir"/share/*.metainfo.xml; do
    [ -f "$metainfo" ] || continue
    cp "$metainfo" "$data/metainfo/"
    note file "$data/metainfo/${metainfo##*/}"
done

for size in 16 32 48 256; do
    make_dir "$data/icons/hicolor/${size}x${size}/apps"
    cp "$dir/share/icons/velkaro-$size.png" "$data/icons/hicolor/${size}x${size}/apps/velkaro.png"
    note file "$data/icons/hicolor/${size}x${size}/apps/velkaro.png"
done
make_dir "$data/icons/hicolor/scalable/apps"
cp "$dir/share/icons/velkaro.svg" "$data/icons/hicolor/scalable/apps/velkaro.svg"
note file "$data/icons/hicolor/scalable/apps/velkaro.svg"
# Icon caches look at the theme folder's time to see that it changed.
touch "$data/icons/hicolor"

if command -v update-desktop-database >/dev/null; then
    [ -e "$apps/mimeinfo.cache" ] || note cache "$apps/mimeinfo.cache"
    update-desktop-database "$apps" || true
fi

taken_over() { # taken_over TYPE: the entry is now the default, and was not
    [ "$(current_default "$1")" = velkaro.desktop ] \
        || { [ "${before_xdg[$1]}" != velkaro.desktop ] && [ "$(xdg_default "$1")" = velkaro.desktop ]; }
}
# A default line whose (first) program is gone no longer stands before the
# entry, for GIO or for xdg-open.
for type in "${types[@]}"; do
    if ! opened_before "$type" || ! taken_over "$type"; then continue; fi
    keep_default "$type" || {
        echo "cannot keep ${before[$type]} as the default for $type in $defaults; taking the entry away" >&2
        remove >/dev/null
        exit 1
    }
done
echo "VELKARO! added to the menu and to \"Open with\": $entry"
