#!/usr/bin/env bash
# Renders the window and desktop icon sizes from tarvelle-loader.svg. The PNGs
# are kept in the repository, so building needs no SVG renderer; run this again
# after changing the SVG (rsvg-convert is in the Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"

if ! command -v rsvg-convert >/dev/null 2>&1; then
    echo "rsvg-convert is missing: install the Debian package librsvg2-bin" >&2
    exit 1
fi

for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "tarvelle-loader-$size.png" \
        tarvelle-loader.svg
done
