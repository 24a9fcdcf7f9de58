#!/bin/bash
# Re-renders the splash picture from splash.pov, beside this script, at two
# sizes: splash.jpg (640 x 445) for screens at 96 dpi and splash@2x.jpg
# (1280 x 890, the same view and crop) for screens at twice that density.
# Only needed after changing the scene: the build uses the committed JPEGs.
# Takes about a minute for the small picture and four for the large one on
# 15 threads; RENDER_THREADS (default 6) leaves the rest of the machine free.
#
# Needs Debian's povray and imagemagick packages (apt-get install povray
# imagemagick). /usr/bin/convert is named in full because another program
# called convert may come first on PATH.
#
# What it runs, from this directory, for scale s = 1 and 2:
#   povray +Isplash.pov +Osplash-render.png +W(640 s) +H(445 s) +FN +A0.3 +WT6 -D -V
#   /usr/bin/convert splash-render.png -sigmoidal-contrast 2.5x50% \
#       \( +clone -fill white -colorize 100 -fill gray78 -draw 'rectangle 0,0 (640 s - 1),(445 s - 1)' \
#          -fill white -draw 'ellipse (320 s),(222 s) (420 s),(330 s) 0,360' -blur 0x(90 s) \) \
#       -compose multiply -composite -seed 1 \
#       \( +clone -fill gray50 -colorize 100 -attenuate 0.5 +noise Gaussian -colorspace gray \) \
#       -compose soft-light -composite -colorspace sRGB \
#       -strip -interlace none -sampling-factor 2x2 -quality 88 splash.jpg   (splash@2x.jpg)

set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"

povray=/usr/bin/povray
convert=/usr/bin/convert
for tool in "$povray" "$convert"; do
  if [ ! -x "$tool" ]; then
    echo "render.sh: $tool is missing (apt-get install povray imagemagick)" >&2
    exit 1
  fi
done
threads=${RENDER_THREADS:-6}

png=splash-render.png
trap 'rm -f "$here/$png"' EXIT

render() {
  local scale=$1 output=$2
  local width=$((640 * scale)) height=$((445 * scale))
  # POV-Ray may only write below the current directory, hence the cd above.
  # The camera's aspect ratio is fixed in the scene, so both sizes show the
  # same view.
  "$povray" +Isplash.pov +O"$png" +W$width +H$height +FN +A0.3 +WT"$threads" -D -V

  # A camera darkens the corners a little, its sensor adds a fine grain and
  # its processing a touch of contrast; without them the picture looks
  # rendered rather than photographed. The darkening is laid out in the
  # picture's own pixels, so it scales with it; the grain's seed is fixed, so
  # a render gives the same file each time.
  "$convert" "$png" -sigmoidal-contrast 2.5x50% \
    \( +clone -fill white -colorize 100 -fill gray78 \
       -draw "rectangle 0,0 $((width - 1)),$((height - 1))" \
       -fill white -draw "ellipse $((320 * scale)),$((222 * scale)) $((420 * scale)),$((330 * scale)) 0,360" \
       -blur 0x$((90 * scale)) \) \
    -compose multiply -composite -seed 1 \
    \( +clone -fill gray50 -colorize 100 -attenuate 0.5 +noise Gaussian -colorspace gray \) \
    -compose soft-light -composite -colorspace sRGB \
    -strip -interlace none -sampling-factor 2x2 -quality 88 "$output"
  echo "render.sh: wrote $here/$output"
}

render 1 splash.jpg
render 2 splash@2x.jpg
