#!/usr/bin/env bash
# Installs the Debian packages the loader needs, group by group, but only those
# that are missing, so a second run is quick and offline.
#
#   tools/setup.sh run          what building and running the program needs
#   tools/setup.sh run test     and what the tests, the sanitizer build, the
#                               fuzzer and the benchmarks need
#   tools/setup.sh windows      what the Windows build and its tests under Wine need
#   tools/setup.sh              every group
#   tools/setup.sh --dry-run …  lists what is missing and installs nothing
set -euo pipefail

group_run=(
    cmake make g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # fonts-liberation2 gives the program the caption font it carries.
    fonts-liberation fonts-liberation2
)
group_test=(
    clang libclang-rt-14-dev llvm-14 clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    locales
    xvfb xauth x11-utils x11-apps netpbm xdotool libxcb1-dev libxcb-xtest0-dev
    desktop-file-utils appstream librsvg2-bin
    weston xwayland qt6-wayland
)
# The Windows build: MinGW-w64 (posix threads), the tools to unpack Qt's
# source, GoogleTest's source, Ninja, the icon maker, Wine to test under, zip.
group_windows=(
    g++-mingw-w64-x86-64-posix dpkg-dev googletest ninja-build icoutils
    wine wine64 zip unzip
)

dry_run=false
groups=()
for argument in "$@"; do
    case $argument in
    --dry-run) dry_run=true ;;
    run | test | windows) groups+=("$argument") ;;
    *)
        echo "usage: $0 [--dry-run] [run] [test] [windows]" >&2
        exit 2
        ;;
    esac
done
[ ${#groups[@]} -eq 0 ] && groups=(run test windows)

packages=()
for group in "${groups[@]}"; do
    declare -n members="group_$group"
    packages+=("${members[@]}")
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    $dry_run && echo "Nothing to install for: ${groups[*]}"
    exit 0
fi
if $dry_run; then
    echo "Would install: ${missing[*]}"
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
