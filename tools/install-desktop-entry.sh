#!/usr/bin/env bash
# Registers an installed VELKARO! folder in the current user's desktop menu:
#   tools/install-desktop-entry.sh INSTALL_DIR
# Writes only below ${XDG_DATA_HOME:-~/.local/share}; no root needed.
set -euo pipefail
dir=$(cd "${1:?usage: install-desktop-entry.sh INSTALL_DIR}" && pwd)
[ -x "$dir/velkaro" ] || { echo "no velkaro in $dir" >&2; exit 1; }
data=${XDG_DATA_HOME:-$HOME/.local/share}

mkdir -p "$data/applications"
# Escape the characters sed treats specially in the replacement.
esc=$(printf '%s' "$dir" | sed 's/[\\&|]/\\&/g')
sed -e "s|@VELKARO_EXEC@|$esc/velkaro|" -e "s|@VELKARO_DIR@|$esc|" \
    "$dir/share/velkaro.desktop.in" > "$data/applications/velkaro.desktop"

for size in 16 32 48 256; do
    mkdir -p "$data/icons/hicolor/${size}x${size}/apps"
    cp "$dir/share/icons/velkaro-$size.png" "$data/icons/hicolor/${size}x${size}/apps/velkaro.png"
done
mkdir -p "$data/icons/hicolor/scalable/apps"
cp "$dir/share/icons/velkaro.svg" "$data/icons/hicolor/scalable/apps/velkaro.svg"

command -v update-desktop-database >/dev/null && update-desktop-database "$data/applications" || true
echo "VELKARO! added to the menu: $data/applications/velkaro.desktop"
