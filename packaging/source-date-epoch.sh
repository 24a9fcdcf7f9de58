#!/usr/bin/env bash
# Prints the one time the packages carry, in seconds since 1970 (what tools
# read from SOURCE_DATE_EPOCH): the time of the commit the source folder is
# at, or, for a source folder that is no git work tree of its own (an
# unpacked source archive, whose files carry their commit's time), the newest
# time of its files outside the build folders.
#
#   source-date-epoch.sh [SOURCE_FOLDER]    (default: the project of this script)
set -euo pipefail

source_folder=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
if top=$(git -C "$source_folder" rev-parse --show-toplevel 2>/dev/null) \
    && [ "$top" -ef "$source_folder" ] \
    && git -C "$source_folder" log -1 --format=%ct 2>/dev/null; then
    exit 0
fi
newest=$(find "$source_folder" -path "$source_folder/build*" -prune -o -path "$source_folder/.git" -prune \
    -o -type f -printf '%T@\n' | sort -n | tail -1)
[ -n "$newest" ] || { echo "no files in $source_folder" >&2; exit 1; }
echo "${newest%.*}"
