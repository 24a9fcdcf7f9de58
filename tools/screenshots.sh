#!/usr/bin/env bash
# Runs the real program under Xvfb and takes a screenshot of each window:
# the splash, then the loader after a click on the picture.
# Usage: tools/screenshots.sh [program] [output folder]
set -euo pipefail
program=${1:-build/ui/tarvelle-loader}
out=${2:-docs}
mkdir -p "$out"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

workdir=$(mktemp -d)
cp "$program" "$workdir/"
"$workdir/$(basename "$program")" &
app=$!
splash=$(xdotool search --sync --onlyvisible --class tarvelle-loader | head -1)
sleep 0.5
import -window "$splash" "$out/splash.png"
# Outside both captions, on the picture.
xdotool mousemove --window "$splash" 40 300 click 1
loader=$(xdotool search --sync --onlyvisible --name 'Tarvelle Cabrisan' | head -1)
sleep 0.5
import -window "$loader" "$out/loader.png"
kill $app 2>/dev/null || true
rm -rf "$workdir"
echo "screenshots in $out"
