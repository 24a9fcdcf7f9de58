#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the loader
# need, but only those that are missing, so a second run is quick and offline.
set -euo pipefail

packages=(
    cmake make g++ clang libclang-rt-14-dev llvm-14 pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev clang-format
    locales
    fonts-liberation
    xvfb xauth x11-utils x11-apps netpbm xdotool libxcb1-dev libxcb-xtest0-dev
    desktop-file-utils appstream librsvg2-bin
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
