#!/usr/bin/env bash
# Prints the one time the packages carry, in seconds since 1970 (what tools
# read from SOURCE_DATE_EPOCH): the time of the commit the source folder is
# at, whoever owns the folder (git refuses a work tree of another user's, as
# a CI container's mounted workspace is, unless told it is safe: this one read
# tells it so, for this folder alone). For a source folder that is no git work
# tree of its own (an unpacked source archive, whose files carry their
# commit's time) it takes the newest time of its files outside the build
# folders, and says so on the standard error, with that time: files unpacked
# with new times (tar -m) give another time, and other packages.
#
#   source-date-epoch.sh [SOURCE_FOLDER]    (default: the project of this script)
set -euo pipefail
# git's and find's words and numbers as this script reads them.
export LC_ALL=C

source_folder=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
source_folder=$(cd "$source_folder" && pwd -P)
git_here=(git -c safe.directory="$source_folder" -C "$source_folder")
if top=$("${git_here[@]}" rev-parse --show-toplevel 2>/dev/null) && [ "$top" -ef "$source_folder" ]; then
    # A work tree whose history git cannot read falls through to the files' time.
    if time=$("${git_here[@]}" log -1 --format=%ct 2>/dev/null) && [ -n "$time" ]; then
        echo "$time"
        exit 0
    fi
    why="git has no commit for it"
elif [ -e "$source_folder/.git" ]; then
    why="git cannot read its .git"
else
    why="it is no git work tree"
fi
newest=$(find "$source_folder" -path "$source_folder/build*" -prune -o -path "$source_folder/.git" -prune \
    -o -type f -printf '%T@ %p\n' | sort -n | tail -1)
[ -n "$newest" ] || { echo "no files in $source_folder" >&2; exit 1; }
time=${newest%%.*}
file=${newest#* }
echo "No commit time for $source_folder ($why): the packages take the time of its newest file," \
    "${file#"$source_folder"/}: $(date -u -d "@$time" '+%Y-%m-%d %H:%M:%S UTC') ($time)." >&2
echo "$time"
