#!/usr/bin/env bash
# Draws the measurement-area overlay "area.bmp" (ImageMagick): a bright frame with corner marks
# and a centre cross on a dark ground. The player blends it at 40 % over the camera's measurement
# box, scaled to the box. The bitmap is kept in the repository; run this after changing it.
set -euo pipefail
out=$(cd "$(dirname "$0")/../packaging/data" && pwd)/area.bmp
convert -size 64x48 xc:'#102030' \
  -fill '#ffd000' -stroke none \
  -draw 'rectangle 0,0 63,2' -draw 'rectangle 0,45 63,47' -draw 'rectangle 0,0 2,47' -draw 'rectangle 61,0 63,47' \
  -fill '#ffffff' \
  -draw 'rectangle 0,0 13,2' -draw 'rectangle 0,0 2,11' -draw 'rectangle 50,0 63,2' -draw 'rectangle 61,0 63,11' \
  -draw 'rectangle 0,45 13,47' -draw 'rectangle 0,36 2,47' -draw 'rectangle 50,45 63,47' -draw 'rectangle 61,36 63,47' \
  -fill '#ffd000' -draw 'rectangle 26,23 37,24' -draw 'rectangle 31,18 32,29' \
  -type TrueColor BMP3:"$out"
