#!/usr/bin/env bash
# Puts the loader in the current user's application menu: a desktop entry in
# ~/.local/share/applications that starts the program in FOLDER, and its icon
# in ~/.local/share/icons/hicolor. Nothing is copied out of FOLDER, and nothing
# outside the user's own data folder is touched, so no root is needed.
#
#   install-desktop.sh [FOLDER]    FOLDER holds tarvelle-loader (default: this script's folder)
#   install-desktop.sh --remove    takes the entry and the icon out again
#
# Run it again after moving the folder: the entry names the folder it was made for.
set -euo pipefail

app_id=net.tarvelle.loader
sizes=(16 24 32 48 64 128 256)
here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data_home/applications/$app_id.desktop
icons=$data_home/icons/hicolor

fail() {
    echo "install-desktop.sh: $*" >&2
    exit 1
}

# An icon theme cache that is already there would hide the new icon until it is rebuilt.
refresh_icon_cache() {
    if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null 2>&1; then
        gtk-update-icon-cache --quiet --force --ignore-theme-index "$icons" || true
    fi
}

if [ "${1:-}" = --remove ]; then
    rm -f -- "$entry" "$icons/scalable/apps/$app_id.svg"
    for size in "${sizes[@]}"; do
        rm -f -- "$icons/${size}x${size}/apps/$app_id.png"
    done
    refresh_icon_cache
    echo "Removed the Tarvelle loader from your application menu."
    exit 0
fi
case "${1:-}" in -*) fail "unknown option $1 (usage: install-desktop.sh [FOLDER] | --remove)" ;; esac
[ $# -le 1 ] || fail "one folder at most (usage: install-desktop.sh [FOLDER] | --remove)"

folder=${1:-$here}
[ -d "$folder" ] || fail "$folder is not a folder"
folder=$(CDPATH='' cd -- "$folder" && pwd)
program=$folder/tarvelle-loader
if [ ! -f "$program" ] || [ ! -x "$program" ]; then
    fail "there is no program tarvelle-loader in $folder"
fi
# A desktop entry is UTF-8 text of one line per key: a folder name it cannot carry is refused
# rather than written as an entry that the desktop would drop or misread.
if [[ $folder == *[[:cntrl:]]* ]] || ! printf '%s' "$folder" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
    fail "the folder name $folder has characters a desktop entry cannot hold; rename the folder"
fi

# The entry template and the icons lie beside this script in the unpacked
# program folder; in the source tree the icons are in ui/icons.
template=$here/tarvelle-loader.desktop.in
[ -f "$template" ] || fail "the entry template $template is missing"
if [ -f "$here/tarvelle-loader.svg" ]; then
    icon_source=$here
else
    icon_source=$here/../ui/icons
fi
[ -f "$icon_source/tarvelle-loader.svg" ] || fail "the icon tarvelle-loader.svg is missing beside $template"

# Exec takes a command line: the path goes in double quotes with " ` $ \ escaped,
# and % doubled. Like every value, it is then escaped once more as a string,
# which doubles each backslash; TryExec is a plain string.
quote_argument() {
    local text=$1
    text=${text//\\/\\\\}
    text=${text//\"/\\\"}
    text=${text//\`/\\\`}
    text=${text//\$/\\\$}
    text=${text//%/%%}
    printf '"%s"' "$text"
}
escape_string() {
    printf '%s' "${1//\\/\\\\}"
}
exec_value=$(escape_string "$(quote_argument "$program")")
try_exec_value=$(escape_string "$program")

# Substituted by cutting and joining, so that no character of the path is read as a pattern.
substitute() {
    local line=$1 key=$2 value=$3
    while [[ $line == *"$key"* ]]; do
        line=${line%%"$key"*}$value${line#*"$key"}
    done
    printf '%s' "$line"
}

mkdir -p -- "$(dirname -- "$entry")"
temporary=$(mktemp "$entry.XXXXXX")
trap 'rm -f -- "$temporary"' EXIT
while IFS= read -r line || [ -n "$line" ]; do
    line=$(substitute "$line" @TARVELLE_EXEC@ "$exec_value")
    line=$(substitute "$line" @TARVELLE_TRY_EXEC@ "$try_exec_value")
    printf '%s\n' "$line"
done <"$template" >"$temporary"
chmod 644 "$temporary"

install -D -m 644 -- "$icon_source/tarvelle-loader.svg" "$icons/scalable/apps/$app_id.svg"
for size in "${sizes[@]}"; do
    if [ -f "$icon_source/tarvelle-loader-$size.png" ]; then
        install -D -m 644 -- "$icon_source/tarvelle-loader-$size.png" "$icons/${size}x${size}/apps/$app_id.png"
    fi
done
# The unpacked folder carries the largest size only, under the plain name.
if [ -f "$icon_source/tarvelle-loader.png" ]; then
    install -D -m 644 -- "$icon_source/tarvelle-loader.png" "$icons/256x256/apps/$app_id.png"
fi
refresh_icon_cache
# The entry goes last, so the menu never shows it without its icon.
mv -f -- "$temporary" "$entry"
trap - EXIT

echo "The Tarvelle loader is in your application menu; it starts $program."
# The entry is right for a % too, but GLib-based menus look for the program
# before they undo the %% and so leave such an entry out.
if [[ $folder == *%* ]]; then
    echo "Note: some desktops (GNOME among them) do not show an entry for a folder whose" \
         "name has a %; rename the folder and run this script again if it is missing." >&2
fi
if [ ! -w "$folder" ]; then
    echo "Note: $folder is not writable for you, so Save cannot write new_loads.txt there." \
         "Move the folder into your home folder and run this script again." >&2
fi
