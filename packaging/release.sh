#!/usr/bin/env bash
# The download folder of a release (make release): the Linux archive of the
# Linux build and the Windows zip of the Windows build, each made by cpack
# straight into DIST (the very bytes `make package` and `make package-windows`
# give), and one SHA256SUMS for exactly those two, which
# `sha256sum -c SHA256SUMS` checks there. DIST is made anew.
#
#   release.sh LINUX_BUILD WINDOWS_BUILD DIST
set -euo pipefail

linux_build=$1
windows_build=$2
dist=$3

rm -rf "$dist"
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
for pair in "TGZ|$linux_build" "ZIP|$windows_build"; do
    generator=${pair%%|*}
    build=${pair#*|}
    [ -f "$build/CPackConfig.cmake" ] || { echo "FAIL: $build is no configured build folder" >&2; exit 1; }
    if ! (cd "$build" && cpack -G "$generator" -B "$dist") >"$dist/cpack.log" 2>&1; then
        cat "$dist/cpack.log" >&2
        echo "FAIL: cpack -G $generator in $build failed" >&2
        exit 1
    fi
done
rm -rf "$dist/_CPack_Packages" "$dist/cpack.log"

# Exactly the two packages and their sums, and the sums right.
shopt -s nullglob
packages=("$dist"/*.tar.gz "$dist"/*.zip)
shopt -u nullglob
[ ${#packages[@]} -eq 2 ] || { echo "FAIL: $dist holds ${#packages[@]} packages, not 2: $(ls "$dist")" >&2; exit 1; }
entries=$(find "$dist" -mindepth 1 -maxdepth 1 | wc -l)
[ "$entries" -eq 3 ] || { echo "FAIL: $dist holds more than the packages and SHA256SUMS: $(ls -A "$dist")" >&2; exit 1; }
[ "$(wc -l <"$dist/SHA256SUMS")" -eq 2 ] || { echo "FAIL: $dist/SHA256SUMS has not 2 lines" >&2; exit 1; }
(cd "$dist" && sha256sum -c SHA256SUMS)
echo "The release in $dist:"
cat "$dist/SHA256SUMS"
