#!/usr/bin/env bash
# The user's default programs across install-desktop-entry.sh and its
# --remove:
#   defaults_test.sh BUILD_DIR CMAKE
#
# A stand-in system editor opens plain text and tab-separated files (through
# XDG_DATA_DIRS). Each case installs the build's folder into a fresh home with
# its own mimeapps.list, checks what GIO and xdg-mime name as the default
# before, after and after the removal, and that the removal leaves the home as
# it found it.
set -euo pipefail

build=${1:?usage: defaults_test.sh BUILD_DIR CMAKE}
cmake=${2:?usage: defaults_test.sh BUILD_DIR CMAKE}

# shellcheck source=install_common.sh
source "$(dirname "$0")/install_common.sh"
command -v gio >/dev/null || { echo "gio is missing (Debian package libglib2.0-bin)" >&2; exit 1; }
command -v xdg-mime >/dev/null || { echo "xdg-mime is missing (Debian package xdg-utils)" >&2; exit 1; }

plain=$work/velkaro
blank="$work/my programs/velkaro"
"$cmake" --install "$build" --prefix "$plain" >/dev/null
mkdir -p "$work/my programs"
cp -a "$plain" "$blank"

# A system editor registered for both types, as a desktop's own programs are,
# and another program, which opens them only where the user chose it.
sys=$work/sys
mkdir -p "$sys/applications"
printf '[Desktop Entry]\nType=Application\nName=Stand-in editor\nExec=true %%f\nMimeType=%s\n' \
    'text/plain;text/tab-separated-values;' >"$sys/applications/standin-editor.desktop"
printf '[Desktop Entry]\nType=Application\nName=Other editor\nExec=true %%f\n' >"$sys/applications/other-editor.desktop"
update-desktop-database "$sys/applications"
export XDG_DATA_DIRS=$sys:/usr/share
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CURRENT_DESKTOP
# text/markdown has no program of its own: it opens as its parent, plain text.
types=(text/plain text/tab-separated-values text/markdown)

# Every file and folder below HOME with its type, mode and contents.
snapshot() {
    (cd "$HOME" && find . -printf '%y %m %p -> %l\n' | sort && find . -type f -print0 | sort -z | xargs -0r md5sum)
}

# The program GIO names as TYPE's default; all of gio's output is read, as a
# pipe closed early would end it with SIGPIPE.
gio_default() { LC_ALL=C gio mime "$1" | sed -n '1s/^Default application for .*: //p'; }

# What GIO (a file manager's double-click) and xdg-mime (xdg-open outside a
# desktop) open each type with, one line a type. Where the two differ before
# (xdg-mime reads no [Added Associations] and only the first program of a
# line), the install keeps GIO's: xdg-mime then names that one.
defaults() {
    local type gio xdg
    for type in "${types[@]}"; do
        gio=$(gio_default "$type")
        # xdg-mime asks by the type alone, without GIO's parent types.
        xdg=
        [ "$type" = text/markdown ] || xdg=$(xdg-mime query default "$type")
        echo "$type gio=$gio xdg-mime=$xdg"
    done
}
gio_only() { sed 's/ xdg-mime=.*//'; }
agreeing() { # agreeing DEFAULTS: each xdg-mime line is GIO's or empty
    ! grep -vE '^[^ ]+ gio=([^ ]*) xdg-mime=(\1)?$' <<<"$1" >/dev/null
}

# A fresh home for one case, with the mimeapps.list held in $1 (none when
# empty).
fresh_home() { # fresh_home NAME [MIMEAPPS-CONTENT]
    export HOME=$work/$1
    mkdir -p "$HOME"
    if [ $# -gt 1 ]; then
        mkdir -p "$HOME/.config"
        printf '%s' "$2" >"$HOME/.config/mimeapps.list"
    fi
}

# The value of TYPE's line in [Default Applications] of the home's list.
pinned() { # pinned TYPE
    awk -v type="$1" '/^\[/ { group = $0; next } group == "[Default Applications]" && index($0, type "=") == 1 { print substr($0, length(type) + 2) }' \
        "$HOME/.config/mimeapps.list" 2>/dev/null
}

# install_and_remove NAME FOLDER: the defaults stay those of before through
# the install and after the removal, which leaves the home as it was.
install_and_remove() {
    local name=$1 folder=$2 before after home_before compared=cat
    before=$(defaults)
    # Where xdg-mime disagreed with GIO before, only GIO's default is kept.
    agreeing "$before" || compared=gio_only
    home_before=$(snapshot)
    check "$name: the install succeeds" bash "$folder/install-desktop-entry.sh" "$folder"
    after=$(defaults)
    check "$name: the defaults after the install are those of before ($(tr '\n' ' ' <<<"$after"))" \
        test "$($compared <<<"$after")" = "$($compared <<<"$before")"
    check "$name: xdg-mime names GIO's default after the install" agreeing "$after"
    check "$name: the entry is in \"Open with\" for plain text" \
        grep -q velkaro.desktop <(LC_ALL=C gio mime text/plain)
    check "$name: --remove succeeds" bash "$folder/install-desktop-entry.sh" --remove
    after=$(defaults)
    check "$name: the defaults after the removal are those of before" test "$after" = "$before"
    check "$name: the removal leaves the home as it was" test "$(snapshot)" = "$home_before"
    [ "$(snapshot)" = "$home_before" ] || diff <(echo "$home_before") <(snapshot) >&2 || true
}

# --- a fresh home: no mimeapps.list, no folder of the user's ---------------
fresh_home fresh
check "the stand-in editor is the default before anything is installed" \
    test "$(gio_default text/plain)" = standin-editor.desktop
install_and_remove fresh "$plain"
fresh_home fresh-blank
install_and_remove "a blank in the install folder" "$blank"

# The mend, broken: the entry alone takes plain text over.
fresh_home unpinned
bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
rm "$HOME/.config/mimeapps.list"
check "without the kept defaults the entry would take plain text over" \
    test "$(gio_default text/plain)" = velkaro.desktop

# Installed where update-desktop-database is missing, the entry claims the
# types only once some later install builds the folder's cache: the defaults
# hold then too.
fresh_home later-cache
mkdir -p "$work/no-udd"
for tool in /usr/bin/* /bin/*; do
    [ "${tool##*/}" = update-desktop-database ] || ln -sf "$tool" "$work/no-udd/"
done
PATH=$work/no-udd bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
update-desktop-database "$HOME/.local/share/applications"
check "a cache built after the install: the entry is in \"Open with\"" \
    grep -q velkaro.desktop <(LC_ALL=C gio mime text/plain)
check "a cache built after the install: the defaults are those of before" \
    test "$(defaults)" = "$(fresh_home later-cache-reference && defaults)"
export HOME=$work/later-cache
bash "$plain/install-desktop-entry.sh" --remove >/dev/null

# --- lists of the user's ------------------------------------------------------
others=$'# my own\n[Added Associations]\ntext/plain=other-editor.desktop;\n\n[Removed Associations]\nimage/png=gimp.desktop;\n'
fresh_home other-groups "$others"
install_and_remove "a list with other groups" "$plain"
check "other groups: the removal puts back the list byte for byte" \
    test "$(cat "$HOME/.config/mimeapps.list")" = "${others%$'\n'}"

crlf=$'[Default Applications]\r\nimage/png=viewer.desktop;\r\n'
fresh_home crlf "$crlf"
install_and_remove "a list with CR LF line ends" "$plain"

pinned_list=$'[Default Applications]\ntext/plain=other-editor.desktop;\n'
fresh_home pinned "$pinned_list"
bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
check "a pinned default stays as it was" test "$(pinned text/plain)" = "other-editor.desktop;"
check "the type with no pinned default gets the current one" \
    test "$(pinned text/tab-separated-values)" = "standin-editor.desktop;"
bash "$plain/install-desktop-entry.sh" --remove >/dev/null
check "pinned: the removal puts back the list byte for byte" \
    test "$(cat "$HOME/.config/mimeapps.list")" = "${pinned_list%$'\n'}"
install_and_remove "a pinned default" "$plain"

several=$'[Default Applications]\ntext/plain=other-editor.desktop;missing.desktop;\ntext/tab-separated-values=other-editor.desktop;standin-editor.desktop;\n'
fresh_home several "$several"
bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
check "lines of several programs stay as they were" \
    test "$(cat "$HOME/.config/mimeapps.list")" = "${several%$'\n'}"
bash "$plain/install-desktop-entry.sh" --remove >/dev/null
install_and_remove "lines of several programs" "$plain"

# A line whose first program is gone no longer holds the type: xdg-mime reads
# only that one, GIO goes on along the line. The program GIO opened it with
# before goes first, and the removal puts the line back.
for line in gone.desktop\; gone.desktop\;other-editor.desktop\;; do
    listed=$'[Default Applications]\ntext/plain='"$line"$'\n'
    fresh_home "gone-${line//;/}" "$listed"
    opened=$(gio_default text/plain)
    bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
    check "$line gone: GIO opens plain text with $opened, as before" \
        test "$(gio_default text/plain)" = "$opened"
    check "$line gone: xdg-mime does not name the entry" test "$(xdg-mime query default text/plain)" != velkaro.desktop
    check "$line gone: $opened goes first ($(pinned text/plain))" \
        test "$(pinned text/plain)" = "$opened;${line/"$opened;"/}"
    bash "$plain/install-desktop-entry.sh" --remove >/dev/null
    check "$line gone: the removal puts back the list byte for byte" \
        test "$(cat "$HOME/.config/mimeapps.list")" = "${listed%$'\n'}"
done

# A list kept elsewhere and linked in, as dotfile managers do.
fresh_home linked
mkdir -p "$HOME/dotfiles" "$HOME/.config"
printf '%s' "$others" >"$HOME/dotfiles/mimeapps.list"
ln -s ../dotfiles/mimeapps.list "$HOME/.config/mimeapps.list"
bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
check "a linked list stays a link" test -L "$HOME/.config/mimeapps.list"
check "the kept default is written into the linked file" \
    grep -qxF "text/plain=other-editor.desktop;" "$HOME/dotfiles/mimeapps.list"
bash "$plain/install-desktop-entry.sh" --remove >/dev/null
install_and_remove "a linked list" "$plain"

# --- twice, and the user's own change ---------------------------------------
fresh_home twice
home_before=$(snapshot)
for _ in 1 2; do bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null; done
bash "$blank/install-desktop-entry.sh" "$blank" >/dev/null
check "installed three times, each default is written once" \
    test "$(grep -c '^text/plain=' "$HOME/.config/mimeapps.list")" -eq 1
check "installed three times, the record names each thing once" \
    test -z "$(sort "$HOME/.local/share/velkaro/installed" | uniq -d)"
for _ in 1 2; do check "removed (again)" bash "$plain/install-desktop-entry.sh" --remove; done
check "installed three times and removed twice, the home is as it was" test "$(snapshot)" = "$home_before"

fresh_home changed
bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
xdg-mime default velkaro.desktop text/plain
bash "$blank/install-desktop-entry.sh" "$blank" >/dev/null
check "installed again, the entry the user chose stays the default ($(pinned text/plain))" \
    test "$(pinned text/plain)" = velkaro.desktop -a "$(gio_default text/plain)" = velkaro.desktop
bash "$plain/install-desktop-entry.sh" --remove >/dev/null
check "a default the user changed after the install stays ($(pinned text/plain))" \
    test "$(pinned text/plain)" = velkaro.desktop
check "a default the install wrote and nobody changed goes" test -z "$(pinned text/tab-separated-values)"

# --- folders of the user's ----------------------------------------------------
fresh_home xdg-set
export XDG_CONFIG_HOME=$HOME/conf XDG_DATA_HOME=$HOME/share
mkdir -p "$HOME/elsewhere"
home_before=$(snapshot)
bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
check "XDG_DATA_HOME: the entry is written there" test -f "$XDG_DATA_HOME/applications/velkaro.desktop"
check "XDG_CONFIG_HOME: the default is kept there" \
    grep -qxF "text/plain=standin-editor.desktop;" "$XDG_CONFIG_HOME/mimeapps.list"
check "XDG_*_HOME set: nothing goes to ~/.config or ~/.local" test ! -e "$HOME/.config" -a ! -e "$HOME/.local"
bash "$plain/install-desktop-entry.sh" --remove >/dev/null
check "XDG_*_HOME set: the removal leaves the home as it was" test "$(snapshot)" = "$home_before"
unset XDG_CONFIG_HOME XDG_DATA_HOME

# A configuration folder that cannot be written: the install stops before it
# writes anything, rather than take the types over.
fresh_home unwritable
printf 'not a folder\n' >"$HOME/config-file"
home_before=$(snapshot)
status=0
XDG_CONFIG_HOME=$HOME/config-file/sub bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null 2>"$work/unwritable.log" \
    || status=$?
check "an unwritable configuration folder stops the install (exit $status: $(cat "$work/unwritable.log"))" \
    test "$status" -eq 1
check "an unwritable configuration folder: nothing is written" test "$(snapshot)" = "$home_before"
if [ "$(id -u)" -ne 0 ]; then
    mkdir -p "$HOME/locked"
    chmod 555 "$HOME/locked"
    status=0
    XDG_CONFIG_HOME=$HOME/locked bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null 2>&1 || status=$?
    chmod 755 "$HOME/locked"
    check "a read-only configuration folder stops the install (exit $status)" test "$status" -eq 1
fi
fresh_home list-is-folder
mkdir -p "$HOME/.config/mimeapps.list"
status=0
bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null 2>&1 || status=$?
check "a mimeapps.list that is a folder stops the install (exit $status)" test "$status" -eq 1
check "a mimeapps.list that is a folder: no entry is written" test ! -e "$HOME/.local/share/applications/velkaro.desktop"

# Nothing opened the types before: nothing is pinned, and the entry is the
# only program left for them.
fresh_home nothing-before
mkdir -p "$work/empty-sys"
XDG_DATA_DIRS=$work/empty-sys bash "$plain/install-desktop-entry.sh" "$plain" >/dev/null
check "with no program for the types before, no default is written" test ! -e "$HOME/.config/mimeapps.list"
XDG_DATA_DIRS=$work/empty-sys bash "$plain/install-desktop-entry.sh" --remove >/dev/null

finish
