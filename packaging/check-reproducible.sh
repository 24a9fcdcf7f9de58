#!/usr/bin/env bash
# Builds the Linux archive, the Windows zip and the release folder twice, each
# time from a clean copy of the commit checked out (HEAD, not what is changed
# since), in two folders of different names, the second build starting at
# least a minute after the first, and compares the packages byte for byte.
# One copy is a git work tree, owned by another user where this runs as root
# (git calls such a tree dubious, as in a CI container's mounted workspace);
# the other, in a longer folder name with blanks, is unpacked from
# `git archive`, so it has no .git and takes its time from its files. The
# first builds in the C locale (C.UTF-8), in UTC, with umask 022; the second
# in French (fr_FR.UTF-8), whose binutils translates the words the packaging
# reads, in Tokyo's time, with umask 002. Each copy runs
# `make package package-windows release` as a user would; the Qt for Windows
# comes from the cache both share. On a difference, diffoscope (where
# installed) shows what differs.
#
#   check-reproducible.sh    JOBS: jobs per build (default: all processors);
#                            KEEP=1 keeps the copies in build-reproducible/
set -euo pipefail

source_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-$(nproc)}
work=$source_folder/build-reproducible
first=$work/copy
second="$work/a second copy, in a folder whose name is longer/tarvelle loader"
commit=$(git -C "$source_folder" rev-parse HEAD)

# Without the French locale the second build would quietly run in the C locale.
if ! grep -qxF fr_FR.utf8 < <(locale -a 2>/dev/null); then
    echo "FAIL: the locale fr_FR.UTF-8 is missing; tools/setup.sh windows (make setup-windows) makes it" >&2
    exit 1
fi

rm -rf "$work"
mkdir -p "$first" "$second"
git init --quiet "$first"
git -C "$first" fetch --quiet "$source_folder" "$commit"
git -C "$first" -c advice.detachedHead=false checkout --quiet FETCH_HEAD
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody: "$first"
    echo "The git copy belongs to nobody, and is built by root"
fi
git -C "$source_folder" archive --format=tar "$commit" | tar -x -C "$second"

# Each build as from a fresh shell in its own language, time zone and umask:
# no make variables, no time given from outside, no locale but LANG.
build() { # folder, LANG, LANGUAGE, TZ, umask
    echo "Building the packages in $1 (LANG=$2 TZ=$4 umask $5)"
    local unset_locale=()
    for variable in $(compgen -e | grep -E '^LC_|^LANGUAGE$' || true); do unset_locale+=(-u "$variable"); done
    if ! (cd "$1" && umask "$5" && exec env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u SOURCE_DATE_EPOCH \
        "${unset_locale[@]}" LANG="$2" ${3:+LANGUAGE="$3"} TZ="$4" \
        make package package-windows release JOBS="$jobs") >"$1.log" 2>&1; then
        tail -n 40 "$1.log" >&2
        echo "FAIL: the build in $1 failed; its log: $1.log" >&2
        exit 1
    fi
}
started=$(date +%s)
build "$first" C.UTF-8 "" UTC 022
wait_left=$((started + 60 - $(date +%s)))
if [ "$wait_left" -gt 0 ]; then
    echo "Waiting $wait_left s, so that the second build starts a minute after the first"
    sleep "$wait_left"
fi
build "$second" fr_FR.UTF-8 fr Asia/Tokyo 002

shopt -s nullglob
packages=("$first"/build/tarvelle-loader-*-Linux*.tar.gz "$first"/build-windows/tarvelle-loader-*-Windows.zip)
released=("$first"/dist/*)
shopt -u nullglob
[ ${#packages[@]} -eq 2 ] || { echo "FAIL: expected one archive and one zip, found: ${packages[*]}" >&2; exit 1; }
[ ${#released[@]} -eq 3 ] || { echo "FAIL: expected two packages and SHA256SUMS in dist/, found: ${released[*]}" >&2; exit 1; }
same=true
for package in "${packages[@]}" "$first"/build/SHA256SUMS "$first"/build-windows/SHA256SUMS "${released[@]}"; do
    relative=${package#"$first"/}
    other=$second/$relative
    sha256sum "$package" "$other" | sed "s|  $work/|  |"
    if ! cmp -s "$package" "$other"; then
        same=false
        echo "FAIL: $relative differs between the two builds" >&2
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$package" "$other" | head -n 200 >&2 || true
        else
            echo "(diffoscope, a Debian package, shows what differs)" >&2
        fi
    fi
done
for folder in build build-windows dist; do
    (cd "$first/$folder" && sha256sum -c --quiet SHA256SUMS) \
        || { echo "FAIL: $folder/SHA256SUMS does not match its package" >&2; same=false; }
done
# The release holds the very packages of the two build folders.
for package in "${packages[@]}"; do
    cmp -s "$package" "$first/dist/${package##*/}" \
        || { echo "FAIL: dist/${package##*/} differs from ${package#"$first"/}" >&2; same=false; }
done
$same || exit 1
[ "${KEEP:-}" = 1 ] || rm -rf "$work"
echo "Both builds of $commit gave the same packages, byte for byte."
