#!/usr/bin/env bash
# Registers an installed VELKARO! folder in the current user's desktop menu:
#   tools/install-desktop-entry.sh INSTALL_DIR
# Writes only below ${XDG_DATA_HOME:-~/.local/share}; no root needed.
set -euo pipefail
dir=$(cd "${1:?usage: install-desktop-entry.sh INSTALL_DIR}" && pwd)
[ -x "$dir/velkaro" ] || { echo "no velkaro in $dir" >&2; exit 1; }
case $dir in
*$'\n'*) echo "a folder name with a line break cannot go into a desktop entry" >&2; exit 1 ;;
esac
data=${XDG_DATA_HOME:-$HOME/.local/share}

# Exec holds one quoted argument: inside the quotes \ " ` $ take a backslash,
# then the value's own escaping doubles every backslash, and % is doubled.
b="\\"
exec_path=$dir/velkaro
exec_path=${exec_path//"$b"/"$b$b$b$b"}
for c in '"' '`' '$'; do
    exec_path=${exec_path//"$c"/"$b$b$c"}
done
exec_path=${exec_path//%/%%}
work_dir=${dir//"$b"/"$b$b"}

mkdir -p "$data/applications"
entry=$data/applications/velkaro.desktop
while IFS= read -r line || [ -n "$line" ]; do
    line=${line//@VELKARO_EXEC@/"$exec_path"}
    line=${line//@VELKARO_DIR@/"$work_dir"}
    printf '%s\n' "$line"
done < "$dir/share/velkaro.desktop.in" > "$entry.new"
mv -f "$entry.new" "$entry"

# Beside the entry, for software centres. The entry only offers the program
# in "Open with"; no default handler is set (that is mimeapps.list, the user's).
mkdir -p "$data/metainfo"
for metainfo in "$dir"/share/*.metainfo.xml; do
    [ -f "$metainfo" ] && cp "$metainfo" "$data/metainfo/"
done

for size in 16 32 48 256; do
    mkdir -p "$data/icons/hicolor/${size}x${size}/apps"
    cp "$dir/share/icons/velkaro-$size.png" "$data/icons/hicolor/${size}x${size}/apps/velkaro.png"
done
mkdir -p "$data/icons/hicolor/scalable/apps"
cp "$dir/share/icons/velkaro.svg" "$data/icons/hicolor/scalable/apps/velkaro.svg"
# Icon caches look at the theme folder's time to see that it changed.
touch "$data/icons/hicolor"

if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$data/applications" || true
fi
echo "VELKARO! added to the menu: $entry"
