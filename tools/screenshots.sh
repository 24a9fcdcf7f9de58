#!/usr/bin/env bash
# Runs the real program under an X server of its own and takes a screenshot of
# each window at each scale: the splash, then the loader after a click on the
# picture, with two seats taken and the keyboard focus on an empty one.
# Usage: tools/screenshots.sh PROGRAM FOLDER
#   e.g. tools/screenshots.sh build/ui/tarvelle-loader /tmp/shots; the README's
#   pictures are renewed with FOLDER docs.
# SCALES (default "1 2") lists the QT_SCALE_FACTOR values; scale 1 writes
# splash.png and loader.png, scale N writes splash-scaleN.png and loader-scaleN.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ $# -ne 2 ]; then
    echo "usage: $0 PROGRAM FOLDER   (e.g. $0 build/ui/tarvelle-loader /tmp/shots)" >&2
    exit 2
fi
program=$(realpath "$1")
out=$2
scales=${SCALES:-1 2}
mkdir -p "$out"

# The program's libraries come with the run group; Xvfb, xdotool, xwd and
# netpbm with the test group.
bash "$here/setup.sh" run test

# shellcheck source=tools/x11-scratch.sh
. "$here/x11-scratch.sh"
start_xvfb 1920x1080 || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=$xvfb_display

shoot() { # window, file
    xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"
}
at() { # a point of the window in device-independent pixels, scaled
    awk -v scale="$scale" -v x="$1" -v y="$2" 'BEGIN { printf "%d %d", x * scale, y * scale }'
}

cp "$program" "$work/"
for scale in $scales; do
    suffix=$([ "$scale" = 1 ] && echo "" || echo "-scale$scale")
    QT_SCALE_FACTOR=$scale "$work/$(basename "$program")" &
    app=$!
    pids+=("$app")
    splash=$(xdotool search --sync --onlyvisible --class tarvelle-loader | head -1)
    sleep 0.5
    shoot "$splash" "$out/splash$suffix.png"
    # Outside both captions, on the picture.
    xdotool mousemove --window "$splash" $(at 40 300) click 1
    loader=$(xdotool search --sync --onlyvisible --name 'Tarvelle Cabrisan' | head -1)
    sleep 0.5
    # Seats 1A and 2B taken, then Tab to 3A; the pointer away from the window.
    xdotool mousemove --window "$loader" $(at 128 132) click 1
    xdotool mousemove --window "$loader" $(at 168 196) click 1
    xdotool key --window "$loader" Tab
    xdotool mousemove 1900 1070
    sleep 0.5
    shoot "$loader" "$out/loader$suffix.png"
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
done
echo "screenshots in $out"
