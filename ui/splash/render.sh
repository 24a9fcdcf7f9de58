#!/bin/bash
# Re-renders the splash picture from splash.pov into splash.jpg, both beside
# this script. Only needed after changing the scene: the build uses the
# committed splash.jpg. Takes about a minute on 15 cores.
#
# Needs Debian's povray and imagemagick packages (apt-get install povray
# imagemagick). /usr/bin/convert is named in full because another program
# called convert may come first on PATH.
#
# What it runs, from this directory:
#   povray +Isplash.pov +Osplash-render.png +W640 +H445 +FN +A0.3 +WT15 -D -V
#   /usr/bin/convert splash-render.png -sigmoidal-contrast 2.5x50% \
#       \( +clone -fill white -colorize 100 -fill gray78 -draw 'rectangle 0,0 639,444' \
#          -fill white -draw 'ellipse 320,222 420,330 0,360' -blur 0x90 \) \
#       -compose multiply -composite \
#       \( +clone -fill gray50 -colorize 100 -attenuate 0.5 +noise Gaussian -colorspace gray \) \
#       -compose soft-light -composite -colorspace sRGB \
#       -strip -interlace none -sampling-factor 2x2 -quality 88 splash.jpg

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

png=splash-render.png
trap 'rm -f "$here/$png"' EXIT

# POV-Ray may only write below the current directory, hence the cd above.
"$povray" +Isplash.pov +O"$png" +W640 +H445 +FN +A0.3 +WT15 -D -V

# A camera darkens the corners a little, its sensor adds a fine grain and
# its processing a touch of contrast; without them the picture looks
# rendered rather than photographed.
"$convert" "$png" -sigmoidal-contrast 2.5x50% \
  \( +clone -fill white -colorize 100 -fill gray78 -draw 'rectangle 0,0 639,444' \
     -fill white -draw 'ellipse 320,222 420,330 0,360' -blur 0x90 \) \
  -compose multiply -composite \
  \( +clone -fill gray50 -colorize 100 -attenuate 0.5 +noise Gaussian -colorspace gray \) \
  -compose soft-light -composite -colorspace sRGB \
  -strip -interlace none -sampling-factor 2x2 -quality 88 splash.jpg

echo "render.sh: wrote $here/splash.jpg"
